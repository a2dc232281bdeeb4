#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/geometry.h"

namespace {

struct Points {
  StoredReal x1, y1, x2, y2;
};

Points Intersect(Extended a, Extended b, Extended c) {
  Points p;
  IntersectUnitCircle(a, b, c, p.x1, p.y1, p.x2, p.y2);
  return p;
}

// Each case of the line a x + b y = c, with both results in the order the
// construction relies on: a = 0 puts x >= 0 first, b = 0 puts y >= 0 first,
// the general case puts the smaller x first. Lines that miss the circle
// still give finite points (off the circle) rather than an error.
TEST(IntersectUnitCircle, CasesAndOrderOfResults) {
  const Extended kHalfRoot3 = 0.8660254037844386L;
  const Extended kRoot7By4 = 0.6614378277661477L;  // sqrt(1 - 0.75^2)
  struct Case {
    const char* what;
    Extended a, b, c;
    Extended x1, y1, x2, y2;
  } cases[] = {
      {"general case", 1, 1, 1, 0, 1, 1, 0},
      {"horizontal axis", 0, 1, 0, 1, 0, -1, 0},
      {"vertical, negative a", -0.5L, 0, -0.375L, 0.75L, kRoot7By4, 0.75L, -kRoot7By4},
      {"vertical", 1, 0, 0.5L, 0.5L, kHalfRoot3, 0.5L, -kHalfRoot3},
      {"horizontal, misses", 0, 2, 3, 1.118033988749895L, 1.5L, -1.118033988749895L, 1.5L},
      {"general, misses", 1, 1, 2, 0.2928932188134524L, 1.7071067811865475L,
       1.7071067811865475L, 0.2928932188134524L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Points p = Intersect(c.a, c.b, c.c);
    EXPECT_NEAR(p.x1, c.x1, 1e-11);
    EXPECT_NEAR(p.y1, c.y1, 1e-11);
    EXPECT_NEAR(p.x2, c.x2, 1e-11);
    EXPECT_NEAR(p.y2, c.y2, 1e-11);
  }
}

TEST(IntersectUnitCircle, GeneralCaseKeepsItsScratchValues) {
  Intersect(1, 1, 1);
  EXPECT_EQ(static_cast<Extended>(state.quadA), 2);
  EXPECT_EQ(static_cast<Extended>(state.quadB), -2);
  EXPECT_EQ(static_cast<Extended>(state.quadC), 0);
  EXPECT_EQ(static_cast<Extended>(state.disc), 4);
  Points exact = Intersect(1, 1, 1);
  EXPECT_EQ(static_cast<Extended>(exact.x1), 0);
  EXPECT_EQ(static_cast<Extended>(exact.y1), 1);
  EXPECT_EQ(static_cast<Extended>(exact.x2), 1);
  EXPECT_EQ(static_cast<Extended>(exact.y2), 0);

  Intersect(1, 1, 2);  // misses: the discriminant is negative, its size is used
  EXPECT_EQ(static_cast<Extended>(state.disc), -8);

  // The special cases leave the scratch values alone.
  Intersect(0, 1, 0);
  Intersect(1, 0, 0.5L);
  EXPECT_EQ(static_cast<Extended>(state.disc), -8);
}

TEST(IntersectUnitCircle, ResultsAreStoredReals) {
  // Every result is rounded to a StoredReal (40 significant bits), and y
  // comes from the rounded x: 0.5 - 1/3 is not a StoredReal, so the points
  // differ from the extended-precision answer in the last stored bits only.
  Points p = Intersect(1, 3, 1);
  for (Extended v : {static_cast<Extended>(p.x1), static_cast<Extended>(p.y1),
                     static_cast<Extended>(p.x2), static_cast<Extended>(p.y2)})
    EXPECT_EQ(v, static_cast<Extended>(StoredReal(v)));
  Extended y1 = (1.0L - 1.0L * p.x1) / 3.0L;
  EXPECT_EQ(static_cast<Extended>(p.y1), static_cast<Extended>(StoredReal(y1)));
}

// Any line closer to the origin than 1 cuts the circle in two points, and
// both results lie on it. Nearly vertical lines are left out: the general
// case is known to lose its accuracy there.
TEST(IntersectUnitCircle, PointsOfCuttingLinesLieOnTheCircle) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    Extended a = StoredReal(unit(random)), b = StoredReal(unit(random));
    if (i % 10 == 0) a = 0;
    if (i % 10 == 1) b = 0;
    if (b == 0 && a == 0) continue;
    if (b != 0 && std::fabs(static_cast<double>(b)) < 0.05 * std::fabs(static_cast<double>(a)))
      continue;
    Extended distance = 0.99L * unit(random);
    Extended c = StoredReal(distance * Sqrt(a * a + b * b));
    Points p = Intersect(a, b, c);
    SCOPED_TRACE(testing::Message() << "a=" << static_cast<double>(a) << " b="
                                    << static_cast<double>(b) << " c=" << static_cast<double>(c));
    EXPECT_NEAR(p.x1 * p.x1 + p.y1 * p.y1, 1.0L, 1e-9);
    EXPECT_NEAR(p.x2 * p.x2 + p.y2 * p.y2, 1.0L, 1e-9);
    EXPECT_NEAR(a * p.x1 + b * p.y1, c, 1e-9);
    EXPECT_NEAR(a * p.x2 + b * p.y2, c, 1e-9);
  }
}

}  // namespace
