// The PNG writer in the test process: the picture's indexes and the palette
// as shown, read back with libpng. (Files that cannot be written:
// atomic_file_test.cpp and tests/e2e/faults_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/png_export.h"
#include "support/files.h"
#include "support/test_support.h"

namespace {

TEST(PngWriter, KeepsEveryIndexAndShowsIndexZeroAsTheBackground) {
  OpenMemorySurface();
  SetBkColor(1);
  for (int colour = 0; colour < 16; ++colour) PutPixel(static_cast<int16_t>(colour * 40), 100, colour);
  PutPixel(639, 479, 13);
  TempDir temp;
  std::string error;
  ASSERT_TRUE(WritePng(CurrentRaster(), temp.Path("p.png"), error)) << error;

  PngImage image;
  ASSERT_TRUE(ReadPalettePng(temp.Path("p.png"), image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  const Raster& raster = CurrentRaster();
  EXPECT_EQ(image.indexes, std::vector<uint8_t>(&raster.pixels[0][0], &raster.pixels[0][0] + 640 * 480));
  ASSERT_EQ(image.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    Rgb expected = kPalette[i == 0 ? 1 : i];
    EXPECT_EQ(image.palette[i].r, expected.r) << i;
    EXPECT_EQ(image.palette[i].g, expected.g) << i;
    EXPECT_EQ(image.palette[i].b, expected.b) << i;
  }
  EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{"p.png"});
}

}  // namespace
