#include "display/drivers/memory/memory_driver.h"

#include <chrono>
#include <thread>

namespace {

bool Available() { return true; }

std::unique_ptr<GraphicsDriver> Create(const DriverSettings&) {
  return std::make_unique<MemoryDriver>();
}

}  // namespace

const DriverBootstrap kMemoryDriverBootstrap = {"memory", Available, Create};

bool MemoryDriver::Open(int16_t& driver, int16_t& mode) {
  if (!displayPresent_) return false;
  driver = kDetectedDriver;
  mode = kDetectedMode;
  open_ = true;
  return true;
}

void MemoryDriver::Close() { open_ = false; }

void MemoryDriver::Frame(const Raster& raster, ChangesSince&, double milliseconds) {
  ++frames_;
  Keep(raster);
  if (milliseconds > 0)  // 0 unless a pause was asked for
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

bool MemoryDriver::PollEvent(Event& event, double waitMs) {
  if (waitMs != 0) event = {.kind = Event::Kind::kNoUser};
  return waitMs != 0;
}

void MemoryDriver::ShowOverlay(const Overlay& overlay) {
  overlay_ = overlay;
  if (!overlay.notice.empty()) notices_.push_back(overlay.notice);
}

std::string MemoryDriver::Help() const {
  std::string line;
  for (const std::string& entry : overlay_.help) line += (line.empty() ? "" : "   ") + entry;
  return line;
}
