#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geometry.h"

namespace {

TEST(MapToScreen, MapsTheWorldOntoThePixels) {
  // The expected values put the origin at pixel (320, 240) with 230 pixels to the unit and y
  // growing downwards. For x = -0.999 the offset -229.77 is cut to -229, giving 91.
  struct Case {
    Extended x, y;
    int16_t sx, sy;
  } cases[] = {
      {0, 0, 320, 240},      {0, 1, 320, 10},       {0, -1, 320, 470},
      {1, 0, 550, 240},      {-1, 0, 90, 240},
      {-0.5L, 0, 205, 240},  // truncation is towards zero on both sides
      {-0.999L, 0, 91, 240}, {0.999L, 0, 549, 240}, {0, 0.999L, 320, 11},
      {0, -0.999L, 320, 469},
      {0.7L, 0, 480, 240},   // 0.7 is stored just below 0.7
      {-0.7L, 0, 160, 240},  {0.9L, 0, 526, 240},
  };
  for (const auto& c : cases) {
    int16_t sx = 0, sy = 0;
    MapToScreen(StoredReal(c.x), StoredReal(c.y), sx, sy);
    EXPECT_EQ(sx, c.sx) << static_cast<double>(c.x) << ", " << static_cast<double>(c.y);
    EXPECT_EQ(sy, c.sy) << static_cast<double>(c.x) << ", " << static_cast<double>(c.y);
  }
}

TEST(MapToScreen, KeepsTheLowSixteenBitsOfFarPoints) {
  int16_t sx = 0, sy = 0;
  // 200 * 230 = 46000, + 320 = 46320, which wraps to 46320 - 65536.
  MapToScreen(StoredReal(200.0L), StoredReal(-200.0L), sx, sy);
  EXPECT_EQ(sx, static_cast<int16_t>(46320 - 65536));
  EXPECT_EQ(sy, static_cast<int16_t>(240 + 46000 - 65536));
}

TEST(EllipseHalfHeight, FollowsTheEnteredAbscissa) {
  struct Case {
    Extended f2x;
    int16_t halfHeight;
  } cases[] = {{0, 114}, {0.5L, 98}, {-0.5L, 98}, {0.95L, 35}, {0.7L, 81}, {1, 0}, {-1, 0}};
  for (const auto& c : cases) {
    // The abscissa reaches the function through the global state. Its sign makes no difference,
    // and the height falls from 114 at 0 to nothing at 1 and -1.
    state.f2x = c.f2x;
    EXPECT_EQ(EllipseHalfHeight(), c.halfHeight) << static_cast<double>(c.f2x);
  }
}

}  // namespace

namespace {

// Every pixel of the screen and past it, both ways: MapToScreen puts the
// value on that very pixel, and it is the stored value nearest pixels / 230
// that does (pixels / 230 itself where it maps there, as 0.5 and 0.3 do).
TEST(FromScreen, GivesTheValueOfThatVeryPixel) {
  int nudged = 0;
  for (int32_t pixels = -700; pixels <= 700; ++pixels) {
    SCOPED_TRACE(pixels);
    const StoredReal value = FromScreen(pixels);
    int16_t sx = 0, sy = 0;
    MapToScreen(value, value, sx, sy);
    EXPECT_EQ(sx, kOriginX + pixels);
    EXPECT_EQ(sy, kOriginY - pixels);
    const StoredReal plain = Extended(pixels) / kPixelsPerUnit;
    if (plain.Bits() == value.Bits()) continue;
    ++nudged;
    EXPECT_LT(std::fabs(value.Value() - plain.Value()), std::fabs(plain.Value()) * 1e-11)
        << "one stored step away";
  }
  EXPECT_GT(nudged, 0) << "some pixels / 230 fall short of their pixel";
  EXPECT_EQ(FromScreen(115).Value(), 0.5);
  EXPECT_EQ(FromScreen(0).Bits(), StoredReal(0.0L).Bits());
}

}  // namespace
