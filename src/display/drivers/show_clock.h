// Which frames the window or page shows: at most one a refresh, a frame
// replaced before then neither drawn nor waited for, while every frame is
// still worked out and recorded at its pace. Milliseconds, driver's clock.
#pragma once

#include <algorithm>

class ShowClock {
 public:
  explicit ShowClock(double intervalMs = 0) : intervalMs_(intervalMs) {}

  // True when a frame worked out at `nowMs` is shown, at `startMs`, when its pause begins.
  bool Schedule(double nowMs, double pauseMs, double& startMs) {
    startMs = std::max(frameEndMs_, nowMs);  // fallen behind: from now
    frameEndMs_ = startMs + pauseMs;
    return startMs >= nextShowMs_;
  }

  // The frame scheduled, starting at `startMs`, has been shown.
  void Shown(double startMs) {
    nextShowMs_ += intervalMs_;
    if (nextShowMs_ <= startMs) nextShowMs_ = startMs + intervalMs_;  // fallen behind: anew
  }

 private:
  double intervalMs_;
  double frameEndMs_ = 0;  // when the last frame's pause ends
  double nextShowMs_ = 0;  // the earliest start of the next frame shown
};
