#include "export/webp_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control.h"
#include "support/files.h"
#include "support/test_support.h"
#include "support/webp_frames.h"

namespace {

// A frame that shows nothing new still takes its place and its time, and a
// change whose rectangle starts in an odd column and row lands where it is.
TEST(WebpRecorder, UnchangedAndOddPlacedFramesKeepTheirPlace) {
  TempDir temp;
  std::string path = temp.Path("still.webp");
  OpenScene(0.5L);
  std::unique_ptr<SurfaceRecorder> recorder = MakeWebpRecorder(path);
  recorder->OnDelay(CurrentRaster(), 0);
  recorder->OnDelay(CurrentRaster(), 50);
  PutPixel(101, 77, 13);
  recorder->OnDelay(CurrentRaster(), 0);
  DrawConstruction(0.0L, 15);
  std::string error;
  ASSERT_TRUE(recorder->OnFinal(CurrentRaster(), error)) << error;

  WebpAnimation webp;
  ASSERT_TRUE(ReadWebpAnimation(path, webp));
  ASSERT_EQ(webp.frames.size(), 4u);
  EXPECT_EQ(webp.frames[1], webp.frames[0]);
  EXPECT_EQ(webp.timestamps, (std::vector<int>{20, 70, 90, 3090}));
  const Raster& last = CurrentRaster();
  const std::vector<uint8_t>& shown = webp.frames[3];
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t* pixel = &shown[(static_cast<size_t>(y) * kScreenWidth + x) * 4];
      Rgb colour = last.Shown(last.pixels[y][x]);
      ASSERT_TRUE(pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b)
          << x << ", " << y;
    }
  EXPECT_EQ(webp.frames[2][(77 * kScreenWidth + 101) * 4], 0xFF) << "light magenta's red";
  EXPECT_NE(webp.frames[1][(77 * kScreenWidth + 101) * 4], 0xFF);
}

}  // namespace
