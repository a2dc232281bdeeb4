#include "display/drivers/show_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kInterval = 50;
constexpr double kWorkMs = 0.1;  // what a frame takes to work out

struct Shows {
  std::vector<double> starts;  // every frame's
  std::vector<int> shown;      // the frames shown, by number
};

// `frames` frames of `pauseMs`, the program sleeping until a shown frame's
// start as the page's driver does; `stallAt`: the frame before which the
// page stops for a second (a hidden tab, a held key wait).
Shows ShowFrames(int frames, double pauseMs, int stallAt = -1) {
  ShowClock clock(kInterval);
  Shows run;
  double now = 1000;
  for (int frame = 0; frame < frames; ++frame) {
    if (frame == stallAt) now += 1000;
    now += kWorkMs;
    double start;
    const bool show = clock.Schedule(now, pauseMs, start);
    run.starts.push_back(start);
    if (!show) continue;
    if (start > now) now = start;
    clock.Shown(start);
    run.shown.push_back(frame);
  }
  return run;
}

// At the default pace one frame in five is shown, every frame keeps its
// start one pause after the last one's, and the frames shown are one
// interval apart.
TEST(ShowClock, ShowsOneFrameAnIntervalAtTheFramesOwnPace) {
  const Shows run = ShowFrames(100, 10);
  ASSERT_EQ(run.shown.size(), 20u);
  for (size_t i = 0; i < run.shown.size(); ++i) EXPECT_EQ(run.shown[i], static_cast<int>(5 * i));
  for (size_t i = 1; i < run.starts.size(); ++i) EXPECT_NEAR(run.starts[i] - run.starts[i - 1], 10, 1e-9);
}

// Pauses of an interval or more show every frame; a zero pause shows one
// frame an interval, however many are worked out between.
TEST(ShowClock, LongPausesShowEveryFrameAndZeroPausesOneAnInterval) {
  struct Case {
    double pause;
    size_t shown;
  };
  for (const Case& c : {Case{400, 30}, Case{50, 30}, Case{0, 1}}) {
    SCOPED_TRACE("pause " + std::to_string(c.pause));
    const Shows run = ShowFrames(30, c.pause);
    EXPECT_EQ(run.shown.size(), c.shown);
  }
  // With no pause the clock moves only by the work: after an interval's
  // worth of it the next frame is shown.
  const Shows zero = ShowFrames(1200, 0);
  EXPECT_EQ(zero.shown.size(), 3u);
}

// After a stall the frames go on from the time it ended, at their pace,
// without a burst of frames to catch up and without one being shown early.
TEST(ShowClock, AfterAStallGoesOnFromNow) {
  const Shows run = ShowFrames(60, 10, 30);
  // The stall, less the frames worked out ahead of their time before it.
  EXPECT_GT(run.starts[30] - run.starts[29], 1000 - kInterval);
  for (int frame = 31; frame < 60; ++frame) EXPECT_NEAR(run.starts[frame] - run.starts[frame - 1], 10, 1e-9);
  const std::vector<int> expected = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
  EXPECT_EQ(run.shown, expected);
}

}  // namespace
