#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "app/options.h"
#include "control/control.h"
#include "support/sanitizers.h"
#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/peak_rss.h"
#include "support/webp_frames.h"
#include "support/x_session.h"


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

// The run's export and the program's own peak memory.
long ExportPeakKb(const std::string& frames, const std::string& path) {
  return ProgramPeakKb({"--headless", "--frames", frames, "--export", path});
}

// Ten turns take no more memory than two: each frame goes to the file as
// soon as it is encoded, and the file is still laid out as libwebpmux lays
// out those frames.
TEST(WebpExport, MemoryStaysFlatHoweverManyFrames) {
  TempDir temp;
  // The peak is that of as many frames encoded at once as the threads get
  // to, which a loaded machine lowers in a short run: the largest of three
  // runs of two turns (the eight turns more would add their file's bytes).
  long turn = 0;
  for (int run = 0; run < 3; ++run) turn = std::max(turn, ExportPeakKb("1256", temp.Path("turn.webp")));
  long tenTurns = ExportPeakKb("6284", temp.Path("ten.webp"));
  std::cout << "peak RSS: two turns " << turn << " KB, ten turns " << tenTurns << " KB\n";
  EXPECT_GT(turn, 0);
#ifndef ELLIPSE_UNDER_ASAN  // the sanitizer keeps freed memory aside, more in a longer run
  constexpr long kMostKb = 64 * 1024, kFlatKb = 4 * 1024;
  EXPECT_LE(tenTurns, turn + kFlatKb);
  EXPECT_LE(tenTurns, kMostKb);
#endif
  std::string assembled;
  ASSERT_TRUE(AssembleWithLibwebpmux(temp.Path("ten.webp"), assembled));
  EXPECT_TRUE(ReadWholeFile(temp.Path("ten.webp")) == assembled) << "laid out otherwise than libwebpmux";
}

const std::vector<std::string> kLimitedRun = {"--headless", "--frames", "300", "--export"};

// The program under `limits` (prlimit's options), maybe as another user.
ChildResult RunLimited(const std::vector<std::string>& limits, const std::string& path,
                       bool asNobody = false) {
  ChildSetup setup;
  setup.program = "prlimit";
  if (asNobody) {
    setup.program = "setpriv";
    setup.arguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", "prlimit"};
  }
  setup.arguments.insert(setup.arguments.end(), limits.begin(), limits.end());
  setup.arguments.push_back("--");
  setup.arguments.push_back(ELLIPSE_PROGRAM);
  setup.arguments.insert(setup.arguments.end(), kLimitedRun.begin(), kLimitedRun.end());
  setup.arguments.push_back(path);
  setup.inputBytes = "0.5\n";
  // The leak check at the end starts a thread of its own, which such a
  // limit refuses.
  static const std::string sanitizer =
      std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") + ":detect_leaks=0";
  setup.environment.push_back({"ASAN_OPTIONS", sanitizer.c_str()});
  return RunChild(setup);
}

std::string UnlimitedExport(const TempDir& temp) {
  std::vector<std::string> arguments = kLimitedRun;
  arguments.push_back(temp.Path("unlimited.webp"));
  ChildResult run = RunEllipse(arguments, "0.5\n");
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadWholeFile(temp.Path("unlimited.webp"));
}

// No threads for the encoder, or fewer than it asks for (a user at the
// limit of their processes): the frames are encoded on those there are, or
// on the program's own thread, into the same file.
TEST(WebpExport, ThreadsRefusedTheFramesAreEncodedWithoutThem) {
  const bool root = geteuid() == 0;  // whose processes are not limited: runs as nobody
  TempDir temp;
  ASSERT_EQ(chmod(temp.path().c_str(), 0777), 0);
  const std::string unlimited = UnlimitedExport(temp);
  ASSERT_FALSE(unlimited.empty());
  for (const char* processes : {"1", "3"}) {
    SCOPED_TRACE(std::string("at most ") + processes + " processes");
    const std::string path = temp.Path(std::string("threads-") + processes + ".webp");
    ChildResult run = RunLimited({std::string("--nproc=") + processes}, path, root);
    ASSERT_EQ(run.ShellStatus(), 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ReadWholeFile(path) == unlimited) << "not the file written with every thread";
  }
}

// Under an address-space limit (ulimit -v) the export is written whole, the
// same file as without a limit, or refused by name as out of memory, with
// nothing left behind; it never aborts.
TEST(WebpExport, UnderAMemoryLimitWrittenWholeOrRefusedByName) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
  TempDir temp;
  const std::string unlimited = UnlimitedExport(temp);
  ASSERT_FALSE(unlimited.empty());
  TempDir dir;
  const std::string path = dir.Path("limited.webp");
  for (long kilobytes : {30000, 60000, 100000, 150000, 300000}) {
    SCOPED_TRACE(std::to_string(kilobytes) + " kB");
    ChildResult run = RunLimited({"--as=" + std::to_string(kilobytes * 1024)}, path);
    if (run.ShellStatus() == 0) {
      EXPECT_TRUE(ReadWholeFile(path) == unlimited) << "not the file written without a limit";
      ASSERT_EQ(unlink(path.c_str()), 0);
      continue;
    }
    EXPECT_EQ(run.ShellStatus(), kExportFailedStatus);
    EXPECT_EQ(run.err, "ellipse-envelope: cannot write " + path + ": out of memory\n");
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
  }
}

// The window closed while the animation runs: the WebP is named as the
// file not written, as the other exports are, and nothing is left.
TEST(WebpExport, WindowClosedBeforeTheFinalPictureNamesTheFile) {
  XSession x;
  ASSERT_TRUE(x.ok()) << "Xvfb did not start (scripts/test.sh installs it)";
  TempDir dir;
  ChildSetup setup;
  setup.arguments = {"--scale", "1", "--export", dir.Path("run.webp")};
  setup.inputBytes = "0.5\n";
  setup.environment = x.ChildEnvironment();
  Child program(setup);
  unsigned long window = x.WaitForWindow("ellipse-envelope");
  ASSERT_NE(window, 0u) << program.err();
  // The ellipse is drawn from the second frame on.
  x.GrabWhen(window, [](const WindowImage& shot) { return shot.Count(0xFFFF55) > 400; });
  x.RequestClose(window);
  EXPECT_EQ(program.Wait(), kExportFailedStatus);
  EXPECT_EQ(program.err(), "ellipse-envelope: " + dir.Path("run.webp") +
                               " was not written: the window was closed before the final picture\n");
  EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

// At scale 8 under address-space limits where a thread's frame finds no
// memory and the program's own thread must encode it again: the run ends
// within its time, written or refused by name, and an ending signal that
// comes meanwhile ends it.
TEST(WebpExport, AFrameTakenBackUnderAMemoryLimitEndsTheRun) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
  TempDir dir;
  const std::string path = dir.Path("limited.webp");
  for (bool signalled : {false, true})
    for (long kilobytes = 240000; kilobytes <= 400000; kilobytes += 40000) {
      SCOPED_TRACE(std::to_string(kilobytes) + " kB" + (signalled ? ", SIGTERM" : ""));
      ChildSetup setup;
      setup.program = "prlimit";
      setup.arguments = {"--as=" + std::to_string(kilobytes * 1024), "--", ELLIPSE_PROGRAM,
                         "--headless", "--frames", "3", "--export-scale", "8", "--export", path};
      setup.inputBytes = "0.5\n";
      setup.timeoutSeconds = 30;
      if (signalled) {
        setup.signal = SIGTERM;
        setup.signalAfterMs = 150;
      }
      ChildResult run = RunChild(setup);
      ASSERT_FALSE(run.timedOut) << "the run did not end";
      const int status = run.ShellStatus();
      if (status == 0) {
        ASSERT_EQ(unlink(path.c_str()), 0);
        continue;
      }
      if (signalled && status == 128 + SIGTERM) {
        EXPECT_TRUE(ListDirectory(dir.path()).empty());
        continue;
      }
      EXPECT_EQ(status, kExportFailedStatus);
      EXPECT_EQ(run.err, "ellipse-envelope: cannot write " + path + ": out of memory\n");
      EXPECT_TRUE(ListDirectory(dir.path()).empty());
    }
}

}  // namespace
