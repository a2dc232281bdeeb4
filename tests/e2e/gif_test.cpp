#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "control/control.h"
#include "export/gif_export.h"
#include "geometry/geometry.h"
#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/test_support.h"

namespace {

size_t Hash(const uint8_t* pixels) {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(pixels), 640 * 480));
}

// Fingerprints of every picture shown at a pause, and of the final one.
class FrameHashes : public SurfaceRecorder {
 public:
  explicit FrameHashes(std::vector<size_t>& hashes) : hashes_(hashes) {}
  void OnDelay(const Raster& raster, const FrameChanges&, double) override { hashes_.push_back(Hash(&raster.pixels[0][0])); }
  bool OnFinal(const Raster& raster, const FrameChanges&, std::string&) override {
    hashes_.push_back(Hash(&raster.pixels[0][0]));
    return true;
  }

 private:
  std::vector<size_t>& hashes_;
};

int Count(const std::vector<uint8_t>& picture, uint8_t colour) {
  int count = 0;
  for (uint8_t pixel : picture) count += pixel == colour;
  return count;
}

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  closedir(dir);
  return names;
}

// One turn of P, recorded: 628 frames, then the final picture, which is the
// picture the PNG export of the same run holds.
TEST(GifExport, OneTurnEndsOnTheFinalPicture) {
  TempDir temp;
  const std::string& dir = temp.path();
  ChildResult gifRun =
      RunEllipse({"--headless", "--frames", "628", "--export", dir + "/turn.gif"}, "0.5\n");
  ASSERT_EQ(gifRun.status, 0) << gifRun.err;
  ChildResult pngRun =
      RunEllipse({"--headless", "--frames", "628", "--export", dir + "/turn.png"}, "0.5\n");
  ASSERT_EQ(pngRun.status, 0) << pngRun.err;

  Gif gif;
  ASSERT_TRUE(ReadGif(dir + "/turn.gif", gif));
  PngImage png;
  ASSERT_TRUE(ReadPalettePng(dir + "/turn.png", png));
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 480);
  EXPECT_TRUE(gif.loopsForever);
  ASSERT_EQ(gif.images.size(), 629u);

  // The palette as displayed, index 0 showing the blue background; the
  // entries past 15 only pad the table (16 marks unchanged pixels).
  ASSERT_EQ(gif.palette.size(), 32u);
  ASSERT_EQ(png.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(gif.palette[i].r, png.palette[i].r) << i;
    EXPECT_EQ(gif.palette[i].g, png.palette[i].g) << i;
    EXPECT_EQ(gif.palette[i].b, png.palette[i].b) << i;
  }
  EXPECT_EQ(gif.palette[0].b, 0xAA);

  // The first image is whole; the others hold only what changed.
  const GifImage& first = gif.images[0];
  EXPECT_EQ(first.width * first.height, 640 * 480);
  EXPECT_EQ(first.transparent, -1);
  for (size_t i = 1; i < gif.images.size(); ++i) {
    const GifImage& image = gif.images[i];
    ASSERT_EQ(image.transparent, kTransparentIndex) << i;
    ASSERT_LT(image.width * image.height, 640 * 480 * 3 / 4) << i;
  }
  for (size_t i = 0; i + 1 < gif.images.size(); ++i) ASSERT_EQ(gif.images[i].delay, 2) << i;
  EXPECT_GE(gif.images.back().delay, 200) << "the final picture is held";

  // Every image shows the frame as it was on the screen during its pause:
  // the same pictures as the animation drawn here.
  std::vector<size_t> expected;
  OpenScene(0.5L);
  AddSurfaceRecorder(std::make_unique<FrameHashes>(expected));
  ScriptKey(628, ' ');
  Animate();
  std::string unused;
  ASSERT_TRUE(RecordFinalPicture(unused));
  ClearSurfaceRecorders();
  ASSERT_EQ(expected.size(), gif.images.size());

  Compose(gif, [&](size_t i, const std::vector<uint8_t>& shown) {
    EXPECT_EQ(Hash(shown.data()), expected[i]) << "image " << i;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kTransparentIndex), 0);
    if (i == 0) {
      EXPECT_EQ(Count(shown, 14), 1) << "first frame: the yellow focus, no ellipse yet";
    } else if (i == 1) {
      EXPECT_GT(Count(shown, 14), 400) << "the ellipse from the second frame on";
    } else if (i + 1 == gif.images.size()) {
      EXPECT_EQ(shown, png.indexes);
    }
  });
}

TEST(GifExport, FrameDelayFollowsThePause) {
  struct Case {
    const char* pauseMs;
    int delay;
  } cases[] = {{"50", 5}, {"10", 2}, {"0", 2}, {"34", 3}};
  TempDir temp;
  const std::string& dir = temp.path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pauseMs);
    std::string path = dir + "/pause.gif";
    ChildResult run = RunEllipse(
        {"--headless", "--frames", "3", "--pause-ms", c.pauseMs, "--export", path}, "0.3\n");
    ASSERT_EQ(run.status, 0) << run.err;
    Gif gif;
    ASSERT_TRUE(ReadGif(path, gif));
    ASSERT_EQ(gif.images.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gif.images[i].delay, c.delay);
  }
}

// --frames N: the key arrives after the N-th frame, so N = 1 shows the
// final picture at 0.01 (and 0.01 +- 0.4 pi): the picture an animation ended
// during its first pause leaves.
TEST(GifExport, OneFrameGivesTheFinalPictureAtTheFirstStep) {
  TempDir temp;
  const std::string& dir = temp.path();
  ChildResult run =
      RunEllipse({"--headless", "--frames", "1", "--export", dir + "/one.gif"}, "0.5\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Gif gif;
  ASSERT_TRUE(ReadGif(dir + "/one.gif", gif));
  ASSERT_EQ(gif.images.size(), 2u);

  OpenScene(0.5L);
  ScriptKey(1, ' ');
  Animate();
  ASSERT_EQ(state.angle.Bits(), StoredReal(0.01L).Bits());
  const Raster& expected = CurrentRaster();
  std::vector<uint8_t> pixels(&expected.pixels[0][0], &expected.pixels[0][0] + 640 * 480);
  EXPECT_EQ(LastPicture(gif), pixels);
}

// Written whole or not at all: a directory that is not there, or a target
// that cannot be replaced, leaves nothing behind and ends with status 4.
TEST(GifExport, UnwritablePathLeavesNothing) {
  TempDir temp;
  const std::string& dir = temp.path();
  ChildResult missing = RunEllipse(
      {"--headless", "--frames", "5", "--export", dir + "/no/such/dir/x.gif"}, "0.5\n");
  EXPECT_EQ(missing.status, kExportFailedStatus);
  EXPECT_NE(missing.err.find("cannot write"), std::string::npos) << missing.err;

  std::string blocked = dir + "/taken.gif";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);  // a directory cannot be renamed over
  ChildResult taken = RunEllipse({"--headless", "--frames", "5", "--export", blocked}, "0.5\n");
  EXPECT_EQ(taken.status, kExportFailedStatus);
  EXPECT_NE(taken.err.find(blocked), std::string::npos) << taken.err;
  struct stat info;
  ASSERT_EQ(stat(blocked.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"taken.gif"}) << "no temporary file left";
  EXPECT_TRUE(FilesIn(blocked).empty());
}

TEST(GifExport, OtherExtensionsAreRefusedBeforeTheRun) {
  TempDir temp;
  const std::string& dir = temp.path();
  for (const char* name : {"/x.bmp", "/x.gif.txt", "/gif", "/x.jpeg"}) {
    SCOPED_TRACE(name);
    ChildResult run = RunEllipse({"--headless", "--export", dir + name}, "0.5\n");
    EXPECT_EQ(run.status, kUsageStatus);
    EXPECT_EQ(run.out, "") << "refused before the prompt";
    EXPECT_NE(run.err.find(".png, .gif, .svg, .webp or .mp4"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(FilesIn(dir).empty());
  ChildResult upper = RunEllipse({"--headless", "--frames", "2", "--export", dir + "/X.GIF"},
                                   "0.5\n");
  EXPECT_EQ(upper.status, 0) << upper.err;
  Gif gif;
  EXPECT_TRUE(ReadGif(dir + "/X.GIF", gif));
}

}  // namespace
