// The GIF recorder in the test process, fed frames by the surface: what each
// image holds, read back with giflib. (The whole program's GIFs are checked
// in tests/e2e/gif_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "export/gif_export.h"
#include "control/control.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> Pixels(const Raster& raster) {
  return std::vector<uint8_t>(&raster.pixels[0][0], &raster.pixels[0][0] + 640 * 480);
}

// A frame that shows nothing new still takes its place and its delay: one
// transparent pixel.
TEST(GifRecorder, UnchangedFrameKeepsItsPlace) {
  TempDir temp;
  std::string path = temp.Path("still.gif");
  OpenScene(0.5L);
  AddSurfaceRecorder(MakeGifRecorder(path));
  SurfaceDelay(0);
  SurfaceDelay(0);
  DrawConstruction(0.0L, 15);
  std::string error;
  ASSERT_TRUE(RecordFinalPicture(error)) << error;

  Gif gif;
  ASSERT_TRUE(ReadGif(path, gif));
  ASSERT_EQ(gif.images.size(), 3u);
  const GifImage& still = gif.images[1];
  EXPECT_EQ(still.width * still.height, 1);
  EXPECT_EQ(still.bits, std::vector<uint8_t>{kTransparentIndex});
  EXPECT_EQ(gif.images[2].delay, kGifFinalHold);
  EXPECT_EQ(LastPicture(gif), Pixels(CurrentRaster()));
}

// An image after the first is the smallest rectangle that holds every
// changed pixel, its corners included, everything else in it transparent;
// a pixel set back to what it was counts as unchanged.
TEST(GifRecorder, LaterImagesHoldExactlyTheChangedRectangle) {
  TempDir temp;
  std::string path = temp.Path("changes.gif");
  OpenMemorySurface();
  AddSurfaceRecorder(MakeGifRecorder(path));
  SurfaceDelay(10);
  PutPixel(100, 50, 4);
  PutPixel(300, 200, 14);
  PutPixel(639, 479, 0);  // as it was
  SurfaceDelay(10);
  PutPixel(0, 0, 2);
  PutPixel(639, 479, 15);
  std::string error;
  ASSERT_TRUE(RecordFinalPicture(error)) << error;

  Gif gif;
  ASSERT_TRUE(ReadGif(path, gif));
  ASSERT_EQ(gif.images.size(), 3u);
  const GifImage& second = gif.images[1];
  EXPECT_EQ(second.left, 100);
  EXPECT_EQ(second.top, 50);
  EXPECT_EQ(second.width, 201);
  EXPECT_EQ(second.height, 151);
  ASSERT_EQ(second.bits.size(), 201u * 151u);
  EXPECT_EQ(second.bits.front(), 4);
  EXPECT_EQ(second.bits.back(), 14);
  EXPECT_EQ(std::count(second.bits.begin(), second.bits.end(), kTransparentIndex),
            201 * 151 - 2);
  const GifImage& last = gif.images[2];
  EXPECT_EQ(last.left, 0);
  EXPECT_EQ(last.top, 0);
  EXPECT_EQ(last.width, 640);
  EXPECT_EQ(last.height, 480);
  EXPECT_EQ(LastPicture(gif), Pixels(CurrentRaster()));
}

}  // namespace
