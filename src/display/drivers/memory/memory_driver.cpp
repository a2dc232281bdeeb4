/*
 * Runs without a display, counting frames and, once asked to, keeping a copy of the latest
 * picture.
 */
#include "display/drivers/memory/memory_driver.h"

#include <chrono>
#include <thread>

const DriverBootstrap kMemoryDriverBootstrap = {
    "memory", [](const DriverSettings&) -> std::unique_ptr<GraphicsDriver> {
      return std::make_unique<MemoryDriver>();
    }};

bool MemoryDriver::Open() {
  if (!displayPresent_) return false;
  open_ = true;
  return true;
}

void MemoryDriver::Frame(const Raster& raster, ChangesSince&, double milliseconds) {
  ++frames_;
  // Kept before the pause, as a screen shows the picture while the time passes.
  Keep(raster);
  if (milliseconds > 0)  // 0 unless a pause was asked for
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

std::string MemoryDriver::Help() const {
  std::string line;
  // The gap goes in only once the line has text, so none leads it.
  for (const std::string& entry : overlay_.help) line += (line.empty() ? "" : "   ") + entry;
  return line;
}
