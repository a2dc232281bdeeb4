#include "display/memory_backend.h"

#include <chrono>
#include <thread>

#include "display/console.h"

namespace {

constexpr int kEsc = 27;
// What stands for the detected adapter and its 640 x 480 16-colour mode.
constexpr int16_t kDetectedDriver = 9;
constexpr int16_t kDetectedMode = 2;

}  // namespace

void MemoryBackend::ScheduleKey(int afterDelays, int key) {
  script_.emplace_back(afterDelays, key);
}

bool MemoryBackend::Open(int16_t& driver, int16_t& mode) {
  if (!displayPresent_) return false;
  driver = kDetectedDriver;
  mode = kDetectedMode;
  open_ = true;
  return true;
}

void MemoryBackend::Close() { open_ = false; }

void MemoryBackend::Delay(const Raster&, int units) {
  ++delays_;
  double ms = DelayMilliseconds(units);  // 0 unless a pause was asked for
  if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

bool MemoryBackend::KeyPressed() {
  return !script_.empty() && script_.front().first <= delays_;
}

int MemoryBackend::ReadKey(const Raster&) {
  // Reading blocks until the key comes: let the time pass that it takes.
  if (script_.empty()) return kEsc;
  int key = script_.front().second;
  if (script_.front().first > delays_) delays_ = script_.front().first;
  script_.pop_front();
  return key;
}
