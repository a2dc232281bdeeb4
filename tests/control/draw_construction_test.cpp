#include <gtest/gtest.h>

#include <cstring>

#include "control/control.h"
#include "display/surface/raster.h"
#include "support/test_support.h"

namespace {

constexpr Extended kHalfPi = 1.57079632679489661923L;

// The construction drawn is exactly the three segments between the ends
// that placing it found, in the colour asked for.
TEST(DrawConstruction, DrawsTheThreeSegmentsBetweenThePlacedEnds) {
  for (Extended t : {0.0L, 0.01L, kHalfPi, -1.2L}) {
    SCOPED_TRACE(static_cast<double>(t));
    OpenMemorySurface();
    state.f2x = 0.5L;
    state.f2y = 0.0L;
    DrawConstruction(t, 15);
    EXPECT_EQ(CurrentColor(), 15);
    const int16_t* sx = state.sx;
    const int16_t* sy = state.sy;
    static Raster expected;
    std::memset(expected.pixels, 0, sizeof expected.pixels);
    PlotLine(expected, sx[1], sy[1], sx[2], sy[2], 15);
    PlotLine(expected, sx[1], sy[1], sx[3], sy[3], 15);
    PlotLine(expected, sx[2], sy[2], sx[3], sy[3], 15);
    EXPECT_EQ(CountDifferences(CurrentRaster(), expected), 0);
  }
}

// What erasing relies on: the same angle drawn in colour 0 takes away every
// pixel it drew, whatever the angle (negative ones included, as the final
// picture passes them), and leaves colour 0 current.
TEST(DrawConstruction, DrawingAgainInColourZeroRestoresTheSurface) {
  OpenMemorySurface();
  state.f2x = 0.5L;
  state.f2y = 0.0L;
  static Raster before;
  std::memcpy(&before, &CurrentRaster(), sizeof before);
  for (int i = -130; i < 6300; i += 7) {
    StoredReal t = i * 0.01L;
    DrawConstruction(t, 15);
    ASSERT_GT(CountColour(CurrentRaster(), 15), 300) << i;
    DrawConstruction(t, 0);
    ASSERT_EQ(CountDifferences(CurrentRaster(), before), 0) << i;
    EXPECT_EQ(CurrentColor(), 0);
  }
}

}  // namespace
