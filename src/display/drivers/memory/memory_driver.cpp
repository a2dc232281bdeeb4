#include "display/drivers/memory/memory_driver.h"

#include <chrono>
#include <thread>

namespace {

constexpr int kEsc = 27;

bool Available() { return true; }

std::unique_ptr<GraphicsDriver> Create(const DriverSettings& settings) {
  auto driver = std::make_unique<MemoryDriver>();
  if (settings.keyAfterFrames > 0) driver->ScheduleKey(settings.keyAfterFrames, settings.scriptedKey);
  return driver;
}

}  // namespace

const DriverBootstrap kMemoryDriverBootstrap = {"memory", Available, Create};

void MemoryDriver::ScheduleKey(int afterFrames, int key, bool shifted) {
  script_.push_back({afterFrames, key, shifted, 0, 0, false});
}

void MemoryDriver::ScheduleDrag(int afterFrames, int x, int y, bool held) {
  script_.push_back({afterFrames, kNoKey, false, x, y, held});
}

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

bool MemoryDriver::KeyWaiting() {
  return !script_.empty() && script_.front().key != kNoKey && script_.front().afterFrames <= frames_;
}

int MemoryDriver::WaitKey() {
  // Reading blocks until the key comes: let the time pass that it takes.
  // A drag in the way is dropped, as nothing looks at the pointer then.
  while (!script_.empty() && script_.front().key == kNoKey) script_.pop_front();
  if (script_.empty()) return kEsc;
  Scripted next = script_.front();
  script_.pop_front();
  if (next.afterFrames > frames_) frames_ = next.afterFrames;
  lastShifted_ = next.shifted;
  return next.key;
}

bool MemoryDriver::TakePointer(int& x, int& y) {
  if (script_.empty() || script_.front().key != kNoKey || script_.front().afterFrames > frames_)
    return false;
  x = script_.front().x;
  y = script_.front().y;
  pointerHeld_ = script_.front().held;
  script_.pop_front();
  return true;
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

void MemoryDriver::WaitInput(const Raster& raster, double) {
  Keep(raster);
  if (script_.empty()) {
    script_.push_back({frames_, kEsc, false, 0, 0, false});
    return;
  }
  if (script_.front().afterFrames > frames_) frames_ = script_.front().afterFrames;
}
