// Exploring, with the in-memory driver's scripted keys and drags: the
// focus moved, the picture restarted for it, the pause and the step, the
// pace, the trace, and the keys that end the animation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "display/console.h"
#include "display/surface/raster.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr int kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kDown = 80, kF2 = 60;
constexpr int kEsc = 27;

class Explore : public testing::Test {
 protected:
  void SetUp() override { UseExplore(true); }
  void TearDown() override {
    UseExplore(false);
    UseTrace(false);
  }
};

// Keeps a copy of the surface at every pause.
class FrameGrabber : public SurfaceRecorder {
 public:
  explicit FrameGrabber(std::vector<std::unique_ptr<Raster>>& frames) : frames_(frames) {}
  void OnDelay(const Raster& raster, double) override {
    frames_.push_back(std::make_unique<Raster>(raster));
  }
  bool OnFinal(const Raster&, std::string&) override { return true; }

 private:
  std::vector<std::unique_ptr<Raster>>& frames_;
};

void ScheduleScanKey(MemoryDriver& driver, int afterFrames, int scan, bool shifted = false) {
  driver.ScheduleKey(afterFrames, 0, shifted);
  driver.ScheduleKey(afterFrames, scan, shifted);
}

TEST_F(Explore, ArrowsAndDragsMoveTheFocusOnTheScreen) {
  struct Case {
    const char* what;
    Extended startX, startY;
    int scan;  // an arrow, or 0 for a drag to (x, y)
    bool shifted;
    int x, y;
    Extended expectedX, expectedY;
    const char* status;
  } cases[] = {
      {"Right", 0.5L, 0.0L, kRight, false, 0, 0, 0.51L, 0.0L, "F2 = (0.51, 0.00) ellipse"},
      {"Left", 0.5L, 0.0L, kLeft, false, 0, 0, 0.49L, 0.0L, "F2 = (0.49, 0.00) ellipse"},
      {"Shift+Right", 0.5L, 0.0L, kRight, true, 0, 0, 0.6L, 0.0L, "F2 = (0.60, 0.00) ellipse"},
      {"Up", 0.5L, 0.0L, kUp, false, 0, 0, 0.5L, 0.01L, "F2 = (0.50, 0.01) ellipse"},
      {"Shift+Down", 0.5L, 0.3L, kDown, true, 0, 0, 0.5L, 0.2L, "F2 = (0.50, 0.20) ellipse"},
      {"Right out of the circle", 0.99L, 0.0L, kRight, false, 0, 0, 1.0L, 0.0L,
       "F2 = (1.00, 0.00) no curve (F2 on the circle)"},
      {"Shift+Right past the screen", 1.35L, 0.0L, kRight, true, 0, 0, 1.35L, 0.0L,
       "F2 = (1.35, 0.00) hyperbola"},
      {"Shift+Up past the screen", 0.0L, 1.0L, kUp, true, 0, 0, 0.0L, 1.0L,
       "F2 = (0.00, 1.00) no curve (F2 on the circle)"},
      {"Left back to 0", 0.01L, 0.0L, kLeft, false, 0, 0, 0.0L, 0.0L, "F2 = (0.00, 0.00) circle"},
      {"a drag", 0.5L, 0.0L, 0, false, 400, 300, 80.0L / 230.0L, -60.0L / 230.0L,
       "F2 = (0.348, -0.261) ellipse"},
      {"a drag far out", 0.5L, 0.0L, 0, false, 5, 10, -315.0L / 230.0L, 1.0L,
       "F2 = (-1.370, 1.00) hyperbola"},
      {"a drag onto the circle", 0.5L, 0.0L, 0, false, 458, 56, 138.0L / 230.0L, 184.0L / 230.0L,
       "F2 = (0.60, 0.80) no curve (F2 on the circle)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDriver& driver = OpenScene(c.startX, c.startY);
    if (c.scan)
      ScheduleScanKey(driver, 3, c.scan, c.shifted);
    else
      driver.ScheduleDrag(3, c.x, c.y);
    driver.ScheduleKey(5, 'x');
    Animate();
    // Steps of the stored 0.01 and 0.1, rounded at each store: near the
    // decimal, and back at exactly 0 after a step there and back.
    EXPECT_NEAR(state.f2x, StoredReal(c.expectedX), c.expectedX == 0 ? 0 : 1e-11);
    EXPECT_NEAR(state.f2y, StoredReal(c.expectedY), c.expectedY == 0 ? 0 : 1e-11);
    EXPECT_EQ(driver.Status(), c.status);
    EXPECT_EQ(state.angle.Bits(), StoredReal(0.05L).Bits()) << "the angle went on";
    int16_t sx, sy;
    MapToScreen(state.f2x, state.f2y, sx, sy);
    EXPECT_EQ(state.f2sx, sx) << "F2 on screen follows";
    EXPECT_EQ(state.f2sy, sy);
  }
}

// A new c restarts the picture at once: the next frame shows the static
// scene of the new c with one construction (no ellipse yet), the one
// after it the ellipse about the new centre.
TEST_F(Explore, ANewFocusRestartsThePicture) {
  std::vector<std::unique_ptr<Raster>> frames;
  MemoryDriver& driver = OpenScene(0.5L);
  SetDelayLength(1);
  AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
  ScheduleScanKey(driver, 3, kLeft, true);  // c = 0.4: F2 at 412
  driver.ScheduleKey(6, 'x');
  Animate();
  EXPECT_NEAR(state.f2x, 0.4L, 1e-12);
  ASSERT_EQ(frames.size(), 6u);
  const Raster& before = *frames[2];
  const Raster& restarted = *frames[3];
  const Raster& after = *frames[4];
  EXPECT_GT(CountColour(before, kYellow), 400) << "the old ellipse";
  EXPECT_EQ(before.pixels[240][435], kYellow) << "the old F2";
  EXPECT_EQ(CountColour(restarted, kYellow), 1) << "only the new F2: the old ellipse is gone";
  EXPECT_EQ(restarted.pixels[240][412], kYellow);
  EXPECT_EQ(CountColour(restarted, kGreen), 0);
  EXPECT_EQ(restarted.pixels[240][90], kWhite) << "the director circle";
  // The new ellipse about (320 + 412) / 2 = 366, the old one about 377.
  EXPECT_EQ(state.centreX, 366);
  EXPECT_EQ(after.pixels[240][366 - 115], kYellow);
  EXPECT_EQ(after.pixels[240][377 - 115], kBlack) << "the old ellipse is not drawn again";
}

// Paused, the frame is held until a key comes; "." lets one frame through.
TEST_F(Explore, SpacePausesAndDotStepsOneFrame) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> keys;
    Extended angle;  // after the animation
  } cases[] = {
      {"paused until the key", {{3, ' '}, {100, 'x'}}, 0.04L},
      {"two steps", {{3, ' '}, {50, '.'}, {60, '.'}, {100, 'x'}}, 0.06L},
      // Held in frame 4 while the time runs to 50; frames 5 to 14 run to 60.
      {"resumed", {{3, ' '}, {50, ' '}, {60, 'x'}}, 0.14L},
      {"dot while running does nothing", {{3, '.'}, {10, 'x'}}, 0.10L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseExplore(true);  // not paused
    MemoryDriver& driver = OpenScene(0.5L);
    for (auto [after, key] : c.keys) driver.ScheduleKey(after, key);
    Animate();
    EXPECT_NEAR(state.angle, c.angle, 1e-9);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'x') << "the key that ended it stays waiting";
  }
}

TEST_F(Explore, PlusAndMinusHalveAndDoubleTheFramePause) {
  struct Case {
    double startMs;
    std::string keys;
    double expectedMs;
  } cases[] = {
      {10, "+", 5}, {10, "++", 2}, {10, "++++", 0}, {0, "+", 0},
      {10, "-", 20}, {0, "-", 1}, {10, "---------", 5000}, {10, "----------", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " from " + std::to_string(c.startMs));
    MemoryDriver& driver = OpenScene(0.5L);
    SetDelayLength(c.startMs);
    for (char key : c.keys) driver.ScheduleKey(1, key);
    driver.ScheduleKey(1, kEsc);
    Animate();
    EXPECT_DOUBLE_EQ(DelayMilliseconds(5000), c.expectedMs);
  }
  SetDelayLength(0);
}

TEST_F(Explore, TTurnsTheTraceOnAndOff) {
  MemoryDriver& on = OpenScene(0.5L);
  on.ScheduleKey(1, 't');
  on.ScheduleKey(30, 'x');
  Animate();
  EXPECT_TRUE(Tracing());
  EXPECT_GT(CountColour(CurrentRaster(), kDarkGray), 1000);

  MemoryDriver& off = OpenScene(0.5L);
  off.ScheduleKey(30, 'T');
  off.ScheduleKey(31, 'x');
  Animate();
  EXPECT_FALSE(Tracing());
  EXPECT_EQ(CountColour(CurrentRaster(), kDarkGray), 0) << "the picture starts again without it";
}

// Keys other than the explorer's end the animation as in the
// demonstration, and wait, both bytes of a key without a character.
TEST_F(Explore, OtherKeysEndTheAnimationAndStayWaiting) {
  MemoryDriver& driver = OpenScene(0.5L);
  ScheduleScanKey(driver, 4, kF2);
  Animate();
  EXPECT_NEAR(state.angle, 0.04L, 1e-9);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), kF2);
  EXPECT_GT(CountColour(CurrentRaster(), kLightMagenta), 300) << "the final picture";
}

}  // namespace
