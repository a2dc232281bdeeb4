// Long headless runs: one full cycle of the angle (6,284 frames, after which
// it wraps to 0) and ten of them. The final picture after ten cycles is the
// one after one, and memory does not grow with the length of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "support/child.h"
#include "support/files.h"
#include "support/peak_rss.h"
#include "support/test_support.h"

namespace {

constexpr int kCycle = 6284;  // frames until the angle passes 20 pi and wraps
constexpr long kFlatMemoryKb = 1024;

struct RunOutcome {
  PngImage picture;
  long maxRssKb = 0;
};

// The picture and the program's own peak memory.
RunOutcome RunFrames(int frames, const std::string& dir) {
  std::string path = dir + "/frames-" + std::to_string(frames) + ".png";
  RunOutcome run;
  run.maxRssKb = ProgramPeakKb({"--headless", "--frames", std::to_string(frames), "--export", path});
  EXPECT_TRUE(ReadPalettePng(path, run.picture));
  EXPECT_GT(run.maxRssKb, 0);
  return run;
}

TEST(LongRun, TenCyclesEndAsOneAndStayFlat) {
  TempDir temp;
  const std::string& dir = temp.path();
  RunOutcome one = RunFrames(kCycle, dir);
  RunOutcome two = RunFrames(2 * kCycle, dir);
  RunOutcome ten = RunFrames(10 * kCycle, dir);
  ASSERT_EQ(one.picture.indexes.size(), 640u * 480u);
  EXPECT_EQ(two.picture.indexes, one.picture.indexes);
  EXPECT_EQ(ten.picture.indexes, one.picture.indexes);
  // The check has teeth: one frame more is a different final picture.
  RunOutcome offByOne = RunFrames(kCycle + 1, dir);
  EXPECT_NE(offByOne.picture.indexes, one.picture.indexes);

  std::cout << "peak RSS: one cycle " << one.maxRssKb << " KB, ten cycles " << ten.maxRssKb
            << " KB\n";
  ::testing::Test::RecordProperty("rss_one_cycle_kb", std::to_string(one.maxRssKb));
  ::testing::Test::RecordProperty("rss_ten_cycles_kb", std::to_string(ten.maxRssKb));
  EXPECT_LE(std::labs(ten.maxRssKb - one.maxRssKb), kFlatMemoryKb);
}

}  // namespace
