// --export-scale: every raster export at scale K is the scale-1 export with
// each picture pixel as a K x K block, frame for frame, with the same timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "support/sanitizers.h"
#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/peak_rss.h"
#include "support/test_support.h"
#include "support/webp_frames.h"

namespace {

// A run of `frames` frames at 0.7 exported to `path`, at `scale` (0: none given).
void Export(const std::string& path, int frames, int scale) {
  std::vector<std::string> arguments = {"--headless", "--trace", "--frames",
                                        std::to_string(frames), "--export", path};
  // Scale 0 leaves the option out, so a caller can take its baseline from the program's default,
  // while scale 1 passes the option explicitly.
  if (scale) arguments.insert(arguments.end(), {"--export-scale", std::to_string(scale)});
  ChildResult run = RunEllipse(arguments, "0.7\n");
  // A fatal assertion in a helper only returns from the helper, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_EQ(run.status, 0) << run.err;
}

// Each pixel of `small` (width x height) as a k x k block of `large`.
template <typename Pixel>
int BlocksDiffering(const std::vector<Pixel>& small, const std::vector<Pixel>& large, int width,
                    int height, int k) {
  int differing = 0;
  // Walks the large picture and divides back to the small one. With k = 2 and width 640, large
  // pixel (5, 3) at index 3845 is compared with small pixel (2, 1) at index 642. Neither size is
  // checked here: the vectors must hold width x height and k x k times as many pixels.
  for (int y = 0; y < height * k; ++y)
    for (int x = 0; x < width * k; ++x)
      differing += large[static_cast<size_t>(y) * width * k + x] !=
                   small[static_cast<size_t>(y / k) * width + x / k];
  return differing;
}

TEST(ExportScale, APngIsThePictureWithEachPixelAsABlock) {
  TempDir folder;
  ASSERT_NO_FATAL_FAILURE(Export(folder.Path("one.png"), 40, 0));
  for (int k : {2, 3}) {
    SCOPED_TRACE(k);
    const std::string path = folder.Path("scaled" + std::to_string(k) + ".png");
    ASSERT_NO_FATAL_FAILURE(Export(path, 40, k));
    PngImage one, scaled;
    ASSERT_TRUE(ReadPalettePng(folder.Path("one.png"), one));
    ASSERT_TRUE(ReadPalettePng(path, scaled));
    ASSERT_EQ(scaled.width, 640 * k);
    ASSERT_EQ(scaled.height, 480 * k);
    EXPECT_EQ(scaled.palette.size(), one.palette.size());
    // Palette indexes are compared, not colours, so a scaled file that reordered its palette would
    // fail here.
    EXPECT_EQ(BlocksDiffering(one.indexes, scaled.indexes, 640, 480, k), 0);
  }
}

TEST(ExportScale, AGifIsTheRunWithEachPixelAsABlockFrameForFrame) {
  TempDir folder;
  ASSERT_NO_FATAL_FAILURE(Export(folder.Path("one.gif"), 60, 1));
  ASSERT_NO_FATAL_FAILURE(Export(folder.Path("two.gif"), 60, 2));
  Gif one, two;
  ASSERT_TRUE(ReadGif(folder.Path("one.gif"), one));
  ASSERT_TRUE(ReadGif(folder.Path("two.gif"), two));
  ASSERT_EQ(two.width, 1280);
  ASSERT_EQ(two.height, 960);
  // Fatal, because the loop below indexes both lists by the count of the first.
  ASSERT_EQ(two.images.size(), one.images.size());
  for (size_t i = 0; i < one.images.size(); ++i)
    ASSERT_EQ(two.images[i].delay, one.images[i].delay) << "image " << i;
  std::vector<std::vector<uint8_t>> pictures;
  // The scale-1 canvases are copied so the second pass can look them up by image number. Comparing
  // composed canvases leaves each file free to store its changed areas differently.
  Compose(one, [&](size_t, const std::vector<uint8_t>& canvas) { pictures.push_back(canvas); });
  Compose(two, [&](size_t i, const std::vector<uint8_t>& canvas) {
    // Returns from the lambda only, which is enough to keep pictures[i] in range.
    ASSERT_LT(i, pictures.size());
    ASSERT_EQ(BlocksDiffering(pictures[i], canvas, 640, 480, 2), 0) << "image " << i;
  });
}

TEST(ExportScale, AWebpIsTheRunWithEachPixelAsABlockFrameForFrame) {
  TempDir folder;
  ASSERT_NO_FATAL_FAILURE(Export(folder.Path("one.webp"), 60, 0));
  ASSERT_NO_FATAL_FAILURE(Export(folder.Path("two.webp"), 60, 2));
  WebpAnimation one, two;
  ASSERT_TRUE(ReadWebpAnimation(folder.Path("one.webp"), one));
  ASSERT_TRUE(ReadWebpAnimation(folder.Path("two.webp"), two));
  ASSERT_EQ(two.width, 1280);
  ASSERT_EQ(two.height, 960);
  ASSERT_EQ(two.frames.size(), one.frames.size());
  EXPECT_EQ(two.timestamps, one.timestamps);
  // RGBA compared a pixel (four bytes) at a time.
  auto words = [](const std::vector<uint8_t>& rgba) {
    // 640 x 480 x 4 bytes become 307200 words. The byte count must be a multiple of four, or the
    // copy would overrun the vector. Only equality is tested, so byte order does not matter.
    std::vector<uint32_t> packed(rgba.size() / 4);
    std::memcpy(packed.data(), rgba.data(), rgba.size());
    return packed;
  };
  for (size_t i = 0; i < one.frames.size(); ++i)
    ASSERT_EQ(BlocksDiffering(words(one.frames[i]), words(two.frames[i]), 640, 480, 2), 0)
        << "frame " << i;
}

// A write that fails at the largest scale (a 1 KiB file-size limit, as
// `ulimit -f 1`) is the export's failure, named, with nothing left behind;
// under the sanitizers, with nothing leaked on the way out.
TEST(ExportScale, AWriteFailingAtTheLargestScaleLeavesNothing) {
  for (const char* extension : {".png", ".gif", ".webp"}) {
    SCOPED_TRACE(extension);
    TempDir folder;
    const std::string path = folder.Path(std::string("big") + extension);
    ChildSetup setup;
    setup.arguments = {"--headless", "--frames", "3", "--export-scale", "8", "--export", path};
    setup.inputBytes = "0.5\n";
    setup.fileSizeLimit = 1024;
    ChildResult run = RunChild(setup);
    EXPECT_EQ(run.ShellStatus(), kExportFailedStatus);
    EXPECT_EQ(run.err, "ellipse-envelope: cannot write " + path + ": File too large\n");
    EXPECT_TRUE(ListDirectory(folder.path()).empty());
  }
}

TEST(ExportScale, RefusesScalesOutsideOneToEight) {
  // The nearest integers outside the range, then text that is no number, then an empty value.
  for (const char* bad : {"0", "9", "x", ""}) {
    ChildResult run = RunEllipse({"--headless", "--export-scale", bad}, "0.5\n");
    EXPECT_EQ(run.status, kUsageStatus) << bad;
    EXPECT_NE(run.err.find("--export-scale"), std::string::npos) << run.err;
  }
}

// The program's own peak memory for an export of `frames` frames at
// `scale`, in kB.
long ExportPeakKb(const std::string& path, int frames, int scale) {
  return ProgramPeakKb({"--headless", "--frames", std::to_string(frames), "--export-scale",
                        std::to_string(scale), "--export", path});
}

// A larger scale costs each export at most about four times its memory at
// scale 1, plus the picture's own pixels (four bytes each, as the WebP
// encoder takes them): the frames in hand at once are bounded by their
// pixels, not by their count. "About": scale 1's figure is that of the
// frames its threads encode at once, fewer on a loaded machine, while a
// large scale's frames go one at a time either way. (The figures for a
// whole turn are in docs/benchmarks.md.)
TEST(ExportScale, MemoryAtEveryScaleStaysNearScaleOnes) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer keeps freed memory aside";
#endif
  struct Case {
    const char* format;
    int frames;
    std::vector<int> scales;
  } cases[] = {{"png", 100, {2, 8}},
               {"gif", 100, {2, 8}},
               {"webp", 100, {2, 4, 8}},
               {"mp4", 100, {2, 4}}};
  TempDir temp;
  for (const Case& c : cases) {
    const std::string path = temp.Path(std::string("run.") + c.format);
    // Scale 1's peak is that of as many frames encoded at once as the
    // threads get to, which a loaded machine lowers: the largest of three.
    long one = 0;
    for (int run = 0; run < 3; ++run) one = std::max(one, ExportPeakKb(path, c.frames, 1));
    for (int k : c.scales) {
      SCOPED_TRACE(std::string(c.format) + " at scale " + std::to_string(k));
      const long peak = ExportPeakKb(path, c.frames, k);
      const long pictureKb = 640L * 480 * k * k * 4 / 1024;
      std::cout << c.format << ": scale 1 " << one << " kB, scale " << k << " " << peak << " kB\n";
      EXPECT_LE(peak, 9 * one / 2 + pictureKb);
    }
  }
}

}  // namespace
