// Which frames of the animation a screen shows, for the window and the
// page alike. The frames keep their own clock, each pause following the
// last one's; the screen shows a frame at most once every interval (a
// refresh), and a frame that a later one replaces before then is neither
// drawn nor waited for. So the program wakes once for each frame shown,
// while every frame is still worked out, recorded and counted at its pace.
// Times are in milliseconds, on the driver's own clock.
#pragma once

#include <algorithm>

class ShowClock {
 public:
  explicit ShowClock(double intervalMs = 0) : intervalMs_(intervalMs) {}

  // A frame worked out at `nowMs` that pauses `pauseMs`: true when it is to
  // be shown, at `startMs`, when its pause begins.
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
