#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geometry.h"

namespace {

constexpr Extended kHalfPi = 1.57079632679489661923L;

class Construction : public testing::Test {
 protected:
  void SetUp() override {
    state.f2x = 0.5L;
    state.f2y = 0.0L;
  }
};

// With F2 = (0.5, 0): the chord ends (sx[1], sy[1]) and (sx[2], sy[2]) and
// the far point (sx[3], sy[3]), in the state and in the ends returned.
TEST_F(Construction, ChordAndFarPointOnScreen) {
  struct Case {
    const char* what;
    Extended t;
    int x1, y1, x2, y2, x3, y3;
  } cases[] = {
      {"t = 0: vertical chord, far point on the axis", 0.0L, 492, 88, 492, 392, 90, 240},
      {"t = 0.01: both lines in the general case", 0.01L, 489, 85, 495, 388, 91, 246},
      {"t = pi/2", kHalfPi, 92, 267, 479, 75, 504, 378},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ConstructionEnds ends = PlaceConstruction(c.t);
    const int16_t* sx = state.sx;
    const int16_t* sy = state.sy;
    EXPECT_EQ(sx[1], c.x1);
    EXPECT_EQ(sy[1], c.y1);
    EXPECT_EQ(sx[2], c.x2);
    EXPECT_EQ(sy[2], c.y2);
    EXPECT_EQ(sx[3], c.x3);
    EXPECT_EQ(sy[3], c.y3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ends.x[i], sx[i + 1]);
      EXPECT_EQ(ends.y[i], sy[i + 1]);
    }
  }
}

TEST_F(Construction, WorldValuesAtAngleZero) {
  PlaceConstruction(0.0L);
  EXPECT_EQ(static_cast<Extended>(state.cosT), 1);
  EXPECT_EQ(static_cast<Extended>(state.sinT), 0);
  EXPECT_EQ(static_cast<Extended>(state.midX), 0.75L);
  EXPECT_EQ(static_cast<Extended>(state.dirX), -0.5L);
  EXPECT_EQ(static_cast<Extended>(state.dirY), 0);
  // The last line handed over is the axis through P and F2; its points are
  // P = (1, 0) and (-1, 0), which is the far point.
  EXPECT_EQ(static_cast<Extended>(state.lineC), 0);
  EXPECT_EQ(static_cast<Extended>(state.ptX[1]), 1);
  EXPECT_EQ(static_cast<Extended>(state.ptX[2]), -1);
  EXPECT_EQ(static_cast<Extended>(state.ptX[3]), -1);
  EXPECT_EQ(static_cast<Extended>(state.ptY[3]), 0);
}

// The far point is whichever result of the second cut is not P (to within
// 0.001): at t = 0.01 that is the first result (smaller x), at pi/2 the
// second, P = (0, 1) coming first.
TEST_F(Construction, FarPointIsTheResultThatIsNotP) {
  struct Case {
    Extended t;
    int far;
  } cases[] = {{0.01L, 1}, {kHalfPi, 2}, {0.0L, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.t));
    PlaceConstruction(c.t);
    int p = 3 - c.far;
    EXPECT_LT(Abs(state.ptX[p] - state.cosT), 1e-9L);
    EXPECT_LT(Abs(state.ptY[p] - state.sinT), 1e-9L);
    EXPECT_EQ(state.ptX[3].Bits(), state.ptX[c.far].Bits());
    EXPECT_EQ(state.ptY[3].Bits(), state.ptY[c.far].Bits());
  }
  EXPECT_NEAR(state.ptX[3], -1.0L, 1e-12);
  PlaceConstruction(kHalfPi);
  EXPECT_NEAR(state.ptX[3], 0.8L, 1e-9);
  EXPECT_NEAR(state.ptY[3], -0.6L, 1e-9);
}

}  // namespace

// Every angle of the ten turns, for F2 anywhere: the line drawn first is
// the perpendicular bisector of that angle's P and F2, to within the
// mapping's truncation: inside the circle a chord (both ends on the circle,
// three lines, the far point on the circle too), outside or on it the
// bisector across the screen (both ends on the screen's edge, one line).
// (-0.5877, 0.5571) has a nearly vertical bisector at t = 38.29, which
// solving for x would cut off the circle by pixels.
TEST(ConstructionAnywhere, TheFirstLineIsTheBisectorOfPAndF2AtEveryAngle) {
  struct Case {
    Extended f2x, f2y;
    bool inside;
  } cases[] = {
      {0.5L, 0.3L, true},   {-0.2L, -0.7L, true},  {0.05L, 0.9L, true},  {0.0L, -0.5L, true},
      {-0.5877L, 0.5571L, true},
      {1.2L, 0.3L, false},  {-1.3L, 0.0L, false},  {0.0L, 1.04L, false}, {0.6L, 0.8L, false},
      {1.0L, 0.0L, false},  {-1.39L, -1.04L, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.f2x) << ", " << static_cast<double>(c.f2y));
    state.f2x = c.f2x;
    state.f2y = c.f2y;
    const double fx = state.f2x.Value(), fy = state.f2y.Value();
    StoredReal t = 0.0L;
    int worst = 0;
    for (int frame = 0; frame < 6284; ++frame, t = t + StoredReal(0.01L)) {
      const ConstructionEnds ends = PlaceConstruction(t);
      const double px = state.cosT.Value(), py = state.sinT.Value();
      const double dx = fx - px, dy = fy - py, length = std::hypot(dx, dy);
      if (length == 0) {
        EXPECT_EQ(ends.lines, 0) << "P on F2: no bisector";
        continue;
      }
      ASSERT_EQ(ends.lines, c.inside ? 3 : 1) << "t = " << t.Value();
      const double mx = (fx + px) / 2, my = (fy + py) / 2;
      for (int i = 0; i < 2; ++i) {
        const double ex = (ends.x[i] - 320) / 230.0, ey = (240 - ends.y[i]) / 230.0;
        const double off = std::fabs(dx * (ex - mx) + dy * (ey - my)) / length * 230;
        EXPECT_LT(off, 1.5) << "t = " << t.Value() << ": end " << i << " off the bisector";
        if (c.inside)
          EXPECT_LT(std::fabs(std::hypot(ex, ey) - 1) * 230, 1.5) << "t = " << t.Value();
        else
          EXPECT_TRUE(ends.x[i] == 0 || ends.x[i] == 639 || ends.y[i] == 0 || ends.y[i] == 479)
              << "t = " << t.Value() << ": " << ends.x[i] << "," << ends.y[i];
        if (off >= 1.5 && ++worst > 5) return;
      }
      if (c.inside) {
        const double ex = (ends.x[2] - 320) / 230.0, ey = (240 - ends.y[2]) / 230.0;
        EXPECT_LT(std::fabs(std::hypot(ex, ey) - 1) * 230, 1.5) << "t = " << t.Value() << ": far point";
      }
    }
  }
}

TEST(ConstructionAnywhere, TheFocusNamesItsCurve) {
  struct Case {
    Extended f2x, f2y;
    ConicKind conic;
    bool demonstration;
  } cases[] = {
      {0.5L, 0.0L, ConicKind::kEllipse, true},
      {-0.999L, 0.0L, ConicKind::kEllipse, true},
      {0.9999999999L, 0.0L, ConicKind::kEllipse, true},  // typed, it runs as ever
      {0.0L, 0.0L, ConicKind::kCircle, true},
      {0.5L, 0.3L, ConicKind::kEllipse, false},
      {0.0L, -0.999L, ConicKind::kEllipse, false},
      {0.6L, 0.8L, ConicKind::kNone, false},
      {1.0L, 0.0L, ConicKind::kNone, false},
      {-1.0L, 0.0L, ConicKind::kNone, false},
      {0.6L, 0.8000001L, ConicKind::kHyperbola, false},
      {1.2L, 0.3L, ConicKind::kHyperbola, false},
      {0.0L, 1.04L, ConicKind::kHyperbola, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.f2x) << ", " << static_cast<double>(c.f2y));
    state.f2x = c.f2x;
    state.f2y = c.f2y;
    EXPECT_EQ(FocusConic(), c.conic);
    EXPECT_EQ(DemonstrationFocus(), c.demonstration);
  }
}

class DirectorLine : public testing::Test {
 protected:
  void SetUp() override { UseDirectorLine(true); }
  void TearDown() override { UseDirectorLine(false); }
};

// The director line folds onto F2 anywhere off it as the parabola; F2 on
// it (within the tolerance the circle has) leaves no curve; nothing is the
// demonstration's construction, not even F2 on the axis.
TEST_F(DirectorLine, TheFocusNamesItsCurve) {
  struct Case {
    Extended f2x, f2y;
    ConicKind conic;
  } cases[] = {
      {0.5L, 0.0L, ConicKind::kParabola},       {0.0L, 0.0L, ConicKind::kParabola},
      {1.3L, 1.04L, ConicKind::kParabola},      {-0.4L, -1.02L, ConicKind::kParabola},
      {0.3L, -0.9999999L, ConicKind::kParabola}, {0.5L, -1.0L, ConicKind::kNone},
      {-1.39L, -1.0L, ConicKind::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.f2x) << ", " << static_cast<double>(c.f2y));
    state.f2x = c.f2x;
    state.f2y = c.f2y;
    EXPECT_EQ(FocusConic(), c.conic);
    EXPECT_FALSE(DemonstrationFocus());
  }
  UseDirectorLine(false);
  state.f2x = 0.5L;
  state.f2y = 0.0L;
  EXPECT_EQ(FocusConic(), ConicKind::kEllipse) << "back to the circle";
  EXPECT_TRUE(DemonstrationFocus());
}

// One turn of the angle's steps takes P once along the line's visible
// part, from the screen's left edge to its right, in even steps (so that
// the contact points, above P, spread evenly across the picture); the next
// turn starts again at the left, and an angle stepped back below 0 is the
// turn before's. Every frame's P is on the line, and its pixel on the
// screen; a pixel's angle gives back that pixel's P.
TEST_F(DirectorLine, EachTurnSweepsTheVisibleLineOnceAtAnEvenPace) {
  state.f2x = 0.3L;
  state.f2y = 0.2L;
  const double left = -320 / 230.0, right = 320 / 230.0;
  const double step = 0.01 / (2 * M_PI) * (right - left);
  StoredReal t = 0.0L;
  double last = 0;
  int16_t lowest = 640, highest = -1;
  for (int frame = 0; frame < 628; ++frame, t = t + StoredReal(0.01L)) {
    PlaceConstruction(t);
    const double x = state.cosT.Value();
    EXPECT_EQ(state.sinT.Value(), -1.0);
    if (frame == 0) {
      EXPECT_NEAR(x, left, 1e-12);
    } else {
      EXPECT_NEAR(x - last, step, 1e-9) << "frame " << frame;
    }
    last = x;
    int16_t sx = 0, sy = 0;
    MapToScreen(state.cosT, state.sinT, sx, sy);
    EXPECT_EQ(sy, kDirectorLineRow);
    lowest = std::min(lowest, sx);
    highest = std::max(highest, sx);
    EXPECT_NEAR(static_cast<double>(DirectorLineAngle(state.cosT)), t.Value(), 1e-9);
  }
  // The mapping truncates towards 0, and a turn's last step falls short of
  // 2 pi by less than a step: a pixel in from each edge at most.
  EXPECT_LE(lowest, 1);
  EXPECT_GE(highest, 638);
  EXPECT_NEAR(DirectorLineX(StoredReal(6.29L)).Value(), left + (6.29 - 2 * M_PI) / (2 * M_PI) * (right - left), 1e-9)
      << "the second turn starts at the left again";
  EXPECT_NEAR(DirectorLineX(StoredReal(-0.01L)).Value(), right - step, 1e-9) << "stepped back past 0";
  EXPECT_NEAR(DirectorLineX(StoredReal(62.8L)).Value(), DirectorLineX(StoredReal(62.8L - 18 * M_PI)).Value(), 1e-9)
      << "the tenth turn as the first";
}
