// The in-memory backend: no window, nothing shown. Keys come from a script:
// each scripted key arrives once the console's delay has been called a given
// number of times (one delay per animation frame). A key read with nothing
// left to come gives Esc, so a run without a keyboard always ends.
#pragma once

#include <deque>
#include <utility>

#include "display/graphics.h"

class MemoryBackend : public GraphicsBackend {
 public:
  // Queues `key` to arrive after the `afterDelays`-th call of Delay
  // (0: waiting from the start). Keys are kept in the order given.
  void ScheduleKey(int afterDelays, int key);
  // When false, Open fails as if no display were found.
  void SetDisplayPresent(bool present) { displayPresent_ = present; }

  int DelaysSeen() const { return delays_; }
  bool IsOpen() const { return open_; }

  bool Open(int16_t& driver, int16_t& mode) override;
  void Close() override;
  void Delay(const Raster& raster, int units) override;
  bool KeyPressed() override;
  int ReadKey(const Raster& raster) override;

 private:
  std::deque<std::pair<int, int>> script_;  // (after how many delays, key)
  int delays_ = 0;
  bool open_ = false;
  bool displayPresent_ = true;
};
