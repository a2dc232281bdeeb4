// Whole pictures pinned where a slip in the drawing steps changes pixels
// that no rule-based test looks at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "control/control.h"
#include "display/surface/raster.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr int kSpace = ' ';

// FNV-1a over the colour indexes, row by row.
uint64_t PictureHash(const Raster& raster) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const auto& row : raster.pixels)
    for (uint8_t index : row) hash = (hash ^ index) * 0x100000001b3ULL;
  return hash;
}

// Final pictures where the far point of the line through P and F2 is chosen
// by the tolerance of its comparison with P: with a looser tolerance about
// a thousand pixels change. The hashes are those of the program's own
// exports from before these tests (`echo C | ellipse-envelope --headless
// --frames N --export cC_nN.png`), decoded to their palette indexes and
// hashed as PictureHash does.
TEST(PicturePins, FinalPicturesWhereTheFarPointIsChosenNearP) {
  struct Case {
    Extended f2x;
    int frames;
    uint64_t hash;
  };
  const Case cases[] = {
      {0.114L, 357, 0x9eac70473005eb25ULL},
      {-0.522L, 212, 0x57fd712c4fa7126dULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.f2x));
    MemoryDriver& backend = OpenScene(c.f2x);
    ScriptKey(c.frames, kSpace);
    Animate();
    EXPECT_EQ(backend.DelaysSeen(), c.frames);
    EXPECT_EQ(PictureHash(CurrentRaster()), c.hash);
  }
}

// The pixels that the ellipse and the auxiliary circle share take the
// colour of the one drawn last: green after every wipe of the animation
// (the ellipse is redrawn first), yellow in the final picture (the ellipse
// last). For c = 0 the two are circles of radius 115 and 114.
TEST(PicturePins, SharedPixelsOfEllipseAndAuxiliaryCircleFollowTheDrawingOrder) {
  OpenScene(0.0L);
  ProgramState& s = state;
  static Raster ellipse, circle;
  FillRaster(ellipse, 0);
  FillRaster(circle, 0);
  PlotEllipse(ellipse, s.centreX, s.centreY, 0, 360, 115, EllipseHalfHeight(), 1);
  PlotCircle(circle, s.centreX, s.centreY, 114, 1);
  int shared = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) shared += ellipse.pixels[y][x] && circle.pixels[y][x];
  ASSERT_EQ(shared, 266);  // one of them is under the construction in the GIF's second image

  auto countShared = [&](uint8_t colour) {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        n += ellipse.pixels[y][x] && circle.pixels[y][x] && CurrentRaster().pixels[y][x] == colour;
    return n;
  };
  DrawConstruction(s.angle, kWhite);
  DrawConstruction(s.angle, kBlack);
  RedrawFigures();
  EXPECT_EQ(countShared(kGreen), shared);

  ScriptKey(1, kSpace);
  Animate();
  // The three final constructions cross a few of them.
  EXPECT_GT(countShared(kYellow), shared - 12);
  EXPECT_EQ(countShared(kGreen), 0);
}

}  // namespace
