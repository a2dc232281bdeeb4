// The PNG writer in the test process: the picture's indexes and the palette
// as shown, read back with libpng. (Files that cannot be written:
// atomic_file_test.cpp and tests/e2e/faults_test.cpp.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

std::string Numbered(const std::string& stem, int attempt) {
  return attempt <= 1 ? stem + ".png" : stem + "-" + std::to_string(attempt) + ".png";
}

// A save never replaces a file: what holds a name already (a picture saved
// the same second, a file of the user's, a link) sends it to the next one,
// and only the picture is left, no temporary file.
TEST(PngWriter, ANewPictureTakesTheFirstFreeNameAndReplacesNothing) {
  OpenMemorySurface();
  PutPixel(5, 5, 14);
  struct Case {
    const char* what;
    std::vector<std::string> there;  // made before the save: "name" a file, "name>" a link to nowhere
    const char* expected;
  } cases[] = {
      {"a free folder", {}, "s.png"},
      {"a picture of the same second", {"s.png"}, "s-2.png"},
      {"two of them", {"s.png", "s-2.png"}, "s-3.png"},
#ifndef _WIN32  // links need rights there that a user has not
      {"a link where the name is", {"s.png>"}, "s-2.png"},
#endif
      {"a gap", {"s-2.png"}, "s.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    std::vector<std::string> before;
    for (std::string name : c.there) {
      if (name.back() == '>') {
        name.pop_back();
#ifndef _WIN32
        ASSERT_EQ(symlink(temp.Path("elsewhere").c_str(), temp.Path(name).c_str()), 0);
#endif
      } else {
        WriteWholeFile(temp.Path(name), "mine");
      }
      before.push_back(name);
    }
    std::string saved, error;
    ASSERT_TRUE(WriteNewPng(CurrentRaster(), temp.Path("s"), Numbered, saved, error)) << error;
    EXPECT_EQ(saved, temp.Path(c.expected));
    for (const std::string& name : c.there) {
      if (name.back() != '>') {
        EXPECT_EQ(ReadWholeFile(temp.Path(name)), "mine") << name;
      }
    }
    EXPECT_EQ(access(temp.Path("elsewhere").c_str(), F_OK), -1) << "the link is not followed";
    PngImage image;
    ASSERT_TRUE(ReadPalettePng(saved, image));
    EXPECT_EQ(image.At(5, 5), 14);
    before.push_back(c.expected);
    std::sort(before.begin(), before.end());
    EXPECT_EQ(ListDirectory(temp.path()), before);
  }
}

TEST(PngWriter, ANewPictureThatCannotBeWrittenLeavesNothing) {
  OpenMemorySurface();
  std::string saved, error;
  EXPECT_FALSE(WriteNewPng(CurrentRaster(), "/nonexistent-folder/s", Numbered, saved, error));
  EXPECT_EQ(error.rfind("cannot write /nonexistent-folder/s.png: ", 0), 0u) << error;
}

}  // namespace
