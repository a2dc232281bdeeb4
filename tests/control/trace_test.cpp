// The trace: the chords of the frames so far stay in dark grey, without
// gaps where later constructions crossed them, and nothing else stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "control/control.h"
#include "display/surface/raster.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr int kSpace = ' ';

class Trace : public testing::Test {
 protected:
  void TearDown() override { UseTrace(false); }
};

// The chords of the first `frames` angles (0, 0.01, ...), plotted on their
// own; the surface is left with a fresh scene.
void PlotChords(Extended f2x, Extended f2y, int frames, Raster& chords) {
  std::memset(chords.pixels, 0, sizeof chords.pixels);
  OpenScene(f2x, f2y);
  for (int i = 0; i < frames; ++i) {
    DrawConstruction(state.angle, kWhite);
    const ConstructionEnds ends = PlaceConstruction(state.angle);
    PlotLine(chords, ends.x[0], ends.y[0], ends.x[1], ends.y[1], 1);
    AdvanceAngle();
  }
}

// Strictly inside the ellipse, two pixels in from its outline.
bool InsideEllipse(int x, int y, int cx, int cy, int halfHeight) {
  double u = (x - cx) / 113.0, v = (y - cy) / (halfHeight - 2.0);
  return u * u + v * v < 1;
}

// Off the axis too, and outside the circle, where what stays is the
// bisector across the screen.
TEST_F(Trace, EveryChordSoFarStaysInDarkGreyWithoutGaps) {
  struct Focus {
    Extended x, y;
  };
  for (Focus f2 : {Focus{0.5L, 0.0L}, Focus{-0.7L, 0.0L}, Focus{0.0L, 0.0L}, Focus{0.5L, 0.3L},
                   Focus{1.2L, 0.3L}}) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(f2.x) << ", " << static_cast<double>(f2.y));
    const Extended f2x = f2.x;
    const int frames = 150;
    static Raster chords;
    PlotChords(f2x, f2.y, frames, chords);

    UseTrace(true);
    OpenScene(f2x, f2.y);
    ScriptKey(frames, kSpace);
    Animate();
    const Raster& picture = CurrentRaster();
    int grey = 0, gaps = 0, strays = 0, inside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t p = picture.pixels[y][x];
        grey += p == kDarkGray;
        if (chords.pixels[y][x] && p == kBlack) ++gaps;  // wiped instead of put back
        if (!chords.pixels[y][x] && p == kDarkGray) ++strays;  // a far-point line left behind
        if (p == kDarkGray && DemonstrationFocus() &&
            InsideEllipse(x, y, state.centreX, state.centreY, EllipseHalfHeight()))
          ++inside;
      }
    EXPECT_GT(grey, 20 * frames) << "the traced chords";
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(inside, 0) << "the chords touch the ellipse and never enter it";
    // The final constructions lie over the trace, the ellipse too.
    EXPECT_GT(CountColour(picture, kLightMagenta), 300);
    EXPECT_GT(CountColour(picture, kYellow), 400);
    UseTrace(false);
  }
}

TEST_F(Trace, OffLeavesNothingGreyAndTheSamePictureAsBefore) {
  OpenScene(0.5L);
  ScriptKey(40, kSpace);
  Animate();
  static Raster untraced;
  std::memcpy(&untraced, &CurrentRaster(), sizeof untraced);
  EXPECT_EQ(CountColour(untraced, kDarkGray), 0);

  // Traced, then the trace taken away: no grey in what follows, and every
  // pixel that is not grey in the traced picture is as without a trace.
  UseTrace(true);
  OpenScene(0.5L);
  ScriptKey(40, kSpace);
  Animate();
  const Raster& picture = CurrentRaster();
  int differences = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (picture.pixels[y][x] != kDarkGray)
        differences += picture.pixels[y][x] != untraced.pixels[y][x];
  EXPECT_EQ(differences, 0) << "the trace only shows where the plain picture has background";
}

}  // namespace
