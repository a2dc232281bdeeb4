#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "control/control.h"
#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/webp_frames.h"

namespace {

off_t FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// The same run exported both ways: every WebP frame, decoded by libwebp's
// demuxer, is the GIF's frame pixel for pixel (through the GIF's palette),
// shown for as long, and the WebP is the smaller file. Entries whose frames
// change in odd columns and rows, whose far points leave the screen, and
// whose final picture is reached after a single frame.
TEST(WebpExport, EveryFrameIsTheGifsFrame) {
  struct Case {
    const char* entry;
    const char* frames;
    const char* pauseMs;
  } cases[] = {{"0.5", "628", "0"}, {"-0.999", "40", "34"}, {"0.114", "1", "0"}};
  TempDir temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    std::string gifPath = temp.Path("run.gif"), webpPath = temp.Path("run.webp");
    for (const std::string& path : {gifPath, webpPath}) {
      ChildResult run = RunEllipse(
          {"--headless", "--frames", c.frames, "--pause-ms", c.pauseMs, "--export", path},
          std::string(c.entry) + "\n");
      ASSERT_EQ(run.status, 0) << run.err;
    }
    Gif gif;
    ASSERT_TRUE(ReadGif(gifPath, gif));
    WebpAnimation webp;
    ASSERT_TRUE(ReadWebpAnimation(webpPath, webp));
    EXPECT_EQ(webp.width, 640);
    EXPECT_EQ(webp.height, 480);
    EXPECT_EQ(webp.loopCount, 0) << "loops for ever";
    ASSERT_EQ(webp.frames.size(), gif.images.size());
    EXPECT_LT(FileSize(webpPath), FileSize(gifPath));
    int elapsed = 0;
    Compose(gif, [&](size_t i, const std::vector<uint8_t>& shown) {
      elapsed += gif.images[i].delay * 10;
      ASSERT_EQ(webp.timestamps[i], elapsed) << "frame " << i;
      const std::vector<uint8_t>& rgba = webp.frames[i];
      for (size_t p = 0; p < shown.size(); ++p) {
        const Rgb& colour = gif.palette[shown[p]];
        ASSERT_TRUE(rgba[4 * p] == colour.r && rgba[4 * p + 1] == colour.g &&
                    rgba[4 * p + 2] == colour.b && rgba[4 * p + 3] == 255)
            << "frame " << i << ", pixel (" << p % 640 << ", " << p / 640 << ")";
      }
    });
  }
}

// Written whole or not at all, as the other exports.
TEST(WebpExport, UnwritablePathLeavesNothing) {
  TempDir temp;
  std::string blocked = temp.Path("taken.webp");
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);  // a directory cannot be renamed over
  ChildResult taken = RunEllipse({"--headless", "--frames", "5", "--export", blocked}, "0.5\n");
  EXPECT_EQ(taken.status, kExportFailedStatus);
  EXPECT_NE(taken.err.find(blocked), std::string::npos) << taken.err;
  EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{"taken.webp"})
      << "no temporary file left";
  ChildResult missing = RunEllipse(
      {"--headless", "--frames", "5", "--export", temp.Path("no/such/dir/x.WEBP")}, "0.5\n");
  EXPECT_EQ(missing.status, kExportFailedStatus);
  EXPECT_NE(missing.err.find("cannot write"), std::string::npos) << missing.err;
}

}  // namespace
