// The MP4 export read back through FFmpeg's demuxer and H.264 decoder and
// held against the GIF of the same run: the same frames for the same
// lengths, each picture pixel a 2 x 2 block in its palette colour (within a
// small error, the video being lossy), and the file whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/sanitizers.h"
#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/mp4_frames.h"
#include "support/test_support.h"

namespace {

// The largest difference, in any of R, G and B, between a pixel of a
// decoded frame and the palette colour of the picture pixel it shows.
constexpr int kMostColourError = 6;

off_t FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// The largest difference between the frame and the picture `shown` (colour
// indexes through the GIF's palette) drawn with each pixel as a 2 x 2 block.
int LargestError(const Mp4Frame& frame, const std::vector<uint8_t>& shown, const Gif& gif) {
  int largest = 0;
  for (int y = 0; y < 2 * 480; ++y) {
    const uint8_t* picture = &shown[static_cast<size_t>(y / 2) * 640];
    const uint8_t* got = &frame.rgb[static_cast<size_t>(y) * 1280 * 3];
    for (int x = 0; x < 2 * 640; ++x, got += 3) {
      const Rgb& want = gif.palette[picture[x / 2]];
      largest = std::max(largest, std::abs(got[0] - want.r));
      largest = std::max(largest, std::abs(got[1] - want.g));
      largest = std::max(largest, std::abs(got[2] - want.b));
    }
  }
  return largest;
}

// The same run exported both ways: one video frame for each GIF image,
// starting when the GIF shows it, the video ending when the GIF's final
// hold does, and every frame the GIF's picture. Entries whose frames change
// in odd columns and rows, whose far points leave the screen, whose final
// picture is reached after a single frame, and a trace that leaves every
// chord behind in dark grey.
TEST(Mp4Export, EveryFrameIsTheGifsFrame) {
  struct Case {
    const char* entry;
    const char* frames;
    const char* pauseMs;
    bool trace;
  } cases[] = {{"0.5", "628", "0", false},
               {"-0.999", "40", "34", false},
               {"0.114", "1", "0", false},
               {"0.3", "150", "0", true}};
  TempDir temp;
  int largest = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + (c.trace ? " traced" : ""));
    std::string gifPath = temp.Path("run.gif"), mp4Path = temp.Path("run.mp4");
    for (const std::string& path : {gifPath, mp4Path}) {
      std::vector<std::string> arguments = {"--headless", "--frames", c.frames, "--pause-ms",
                                            c.pauseMs, "--export", path};
      if (c.trace) arguments.push_back("--trace");
      ChildResult run = RunEllipse(arguments, std::string(c.entry) + "\n");
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
    }
    Gif gif;
    ASSERT_TRUE(ReadGif(gifPath, gif));
    Mp4Reader mp4;
    ASSERT_TRUE(mp4.Open(mp4Path));
    const Mp4Stream& stream = mp4.stream();
    EXPECT_EQ(stream.codec, "h264");
    EXPECT_EQ(stream.profile, "High");
    EXPECT_EQ(stream.pixelFormat, "yuv420p");
    EXPECT_EQ(stream.width, 1280);
    EXPECT_EQ(stream.height, 960);
    EXPECT_TRUE(stream.indexFirst) << "the index goes before the frames";

    int64_t elapsed = 0;
    Compose(gif, [&](size_t i, const std::vector<uint8_t>& shown) {
      Mp4Frame frame;
      ASSERT_TRUE(mp4.Next(frame)) << "frame " << i << " is missing";
      ASSERT_EQ(frame.startMs, elapsed) << "frame " << i;
      elapsed += gif.images[i].delay * 10;
      int error = LargestError(frame, shown, gif);
      largest = std::max(largest, error);
      ASSERT_LE(error, kMostColourError) << "frame " << i;
    });
    Mp4Frame extra;
    EXPECT_FALSE(mp4.Next(extra)) << "more frames than the GIF's";
    EXPECT_FALSE(mp4.failed());
    EXPECT_EQ(stream.durationMs, elapsed) << "the final picture is held as long";
  }
  std::cout << "largest colour error over every frame: " << largest << "\n";
  ::testing::Test::RecordProperty("largest_colour_error", std::to_string(largest));
}

// The run written to `path` under `limits` (prlimit's options), as nobody
// when run as root (whose processes are not limited).
ChildResult RunLimited(const std::vector<std::string>& limits, const std::string& path) {
  ChildSetup setup;
  setup.program = "prlimit";
  if (geteuid() == 0) {
    setup.program = "setpriv";
    setup.arguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", "prlimit"};
  }
  setup.arguments.insert(setup.arguments.end(), limits.begin(), limits.end());
  setup.arguments.insert(setup.arguments.end(),
                         {"--", ELLIPSE_PROGRAM, "--headless", "--frames", "40", "--export", path});
  setup.inputBytes = "0.5\n";
  // The leak check at the end starts a thread of its own, which such a limit refuses.
  static const std::string sanitizer =
      std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") + ":detect_leaks=0";
  setup.environment.push_back({"ASAN_OPTIONS", sanitizer.c_str()});
  return RunChild(setup);
}

// Fewer threads than the encoder asks for, or none (a user at the limit of
// their processes): the video is written with those there are, every frame
// the GIF's, and nothing of the encoder's own reaches standard error.
TEST(Mp4Export, ThreadsRefusedTheVideoIsWrittenWithFewer) {
  TempDir temp;
  ASSERT_EQ(chmod(temp.path().c_str(), 0777), 0);
  const std::string gifPath = temp.Path("run.gif");
  ChildResult made = RunEllipse({"--headless", "--frames", "40", "--export", gifPath}, "0.5\n");
  ASSERT_EQ(made.status, 0) << made.err;
  Gif gif;
  ASSERT_TRUE(ReadGif(gifPath, gif));
  for (const char* processes : {"1", "3", "8"}) {
    SCOPED_TRACE(std::string("at most ") + processes + " processes");
    const std::string path = temp.Path(std::string("threads-") + processes + ".mp4");
    ChildResult run = RunLimited({std::string("--nproc=") + processes}, path);
    ASSERT_EQ(run.ShellStatus(), 0) << run.err;
    EXPECT_EQ(run.err, "");
    Mp4Reader mp4;
    ASSERT_TRUE(mp4.Open(path));
    size_t frames = 0;
    Compose(gif, [&](size_t i, const std::vector<uint8_t>& shown) {
      Mp4Frame frame;
      ASSERT_TRUE(mp4.Next(frame)) << "frame " << i << " is missing";
      ++frames;
      ASSERT_LE(LargestError(frame, shown, gif), kMostColourError) << "frame " << i;
    });
    EXPECT_EQ(frames, gif.images.size());
  }
}

// Every scale up to 4 is within H.264 level 5.1, which phones and tablets
// play; a larger one is refused on the command line, the largest named.
TEST(Mp4Export, ScalesStayWithinLevelFiveOne) {
  TempDir temp;
  for (int k : {1, 2, 3, 4}) {
    SCOPED_TRACE("scale " + std::to_string(k));
    const std::string path = temp.Path("scale" + std::to_string(k) + ".mp4");
    ChildResult run = RunEllipse(
        {"--headless", "--frames", "5", "--export-scale", std::to_string(k), "--export", path}, "0.5\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Mp4Reader mp4;
    ASSERT_TRUE(mp4.Open(path));
    EXPECT_EQ(mp4.stream().width, 640 * k);
    EXPECT_EQ(mp4.stream().height, 480 * k);
    EXPECT_GT(mp4.stream().level, 0);
    EXPECT_LE(mp4.stream().level, 51);
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
  for (const char* k : {"5", "8"}) {
    SCOPED_TRACE(std::string("scale ") + k);
    ChildResult run = RunEllipse(
        {"--headless", "--export-scale", k, "--export", temp.Path("large.mp4")}, "0.5\n");
    EXPECT_EQ(run.status, kUsageStatus);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "ellipse-envelope: --export-scale for an MP4 is 1 to 4: a larger video is beyond "
              "H.264 level 5.1, which phones and tablets play");
  }
  EXPECT_TRUE(ListDirectory(temp.path()).empty());
}

// One turn fits a slide deck: under 900,000 bytes, well below its GIF.
TEST(Mp4Export, OneTurnIsSmall) {
  TempDir temp;
  for (const char* name : {"turn.gif", "turn.mp4"}) {
    ChildResult run = RunEllipse({"--headless", "--export", temp.Path(name)}, "0.5\n");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  off_t mp4 = FileSize(temp.Path("turn.mp4")), gif = FileSize(temp.Path("turn.gif"));
  std::cout << "one turn: " << mp4 << " bytes (the GIF " << gif << ")\n";
  EXPECT_GT(mp4, 0);
  EXPECT_LE(mp4, 900000);
  EXPECT_LT(mp4, gif);
}

// Written whole or not at all, as the other exports (the faults common to
// every format are in faults_test.cpp).
TEST(Mp4Export, UnwritablePathLeavesNothing) {
  TempDir temp;
  std::string blocked = temp.Path("taken.mp4");
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);  // a directory cannot be replaced
  ChildResult taken = RunEllipse({"--headless", "--frames", "5", "--export", blocked}, "0.5\n");
  EXPECT_EQ(taken.status, kExportFailedStatus);
  EXPECT_EQ(taken.err, "ellipse-envelope: cannot write " + blocked + ": not a regular file\n");
  EXPECT_EQ(ListDirectory(temp.path()), std::vector<std::string>{"taken.mp4"})
      << "no temporary file left";
  std::string missing = temp.Path("no/such/dir/x.MP4");
  ChildResult lost = RunEllipse({"--headless", "--frames", "5", "--export", missing}, "0.5\n");
  EXPECT_EQ(lost.status, kExportFailedStatus);
  EXPECT_EQ(lost.err, "ellipse-envelope: cannot write " + missing + ": No such file or directory\n");
}


// Address-space limits (ulimit -v) from too small to load the encoder's
// libraries up to enough for the whole video. While they cannot all be
// loaded the export says so; once they are, memory that runs out inside
// the export is said as such. Either way the status is 4 and no file is
// left. (At the edge between the two a library's own start-up may give up
// on its own, GLib's by aborting: none of this program's code runs then.)
TEST(Mp4Export, MemoryRunningOutIsAnExportFailure) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any such limit";
#endif
  TempDir dir;
  std::string target = dir.Path("run.mp4");
  const std::string kNotLoaded = "ellipse-envelope: cannot write " + target +
                                 ": cannot load the video encoder: ";
  int exportFailures = 0;
  bool loaded = false, whole = false;
  for (int kilobytes = 20000; kilobytes <= 1500000 && !whole; kilobytes += 5000) {
    ChildSetup setup;
    setup.program = "/bin/bash";
    setup.arguments = {"-c", "ulimit -v " + std::to_string(kilobytes) + "; exec \"$0\" \"$@\"",
                       ELLIPSE_PROGRAM, "--headless", "--frames", "5", "--export", target};
    setup.inputBytes = "0.5\n";
    ChildResult result = RunChild(setup);
    SCOPED_TRACE(std::to_string(kilobytes) + " kB: " + result.err);
    int status = result.ShellStatus();
    EXPECT_TRUE(ListDirectory(dir.path()).empty() || status == 0);
    if (status == 127) continue;  // the loader could not map the program's own libraries
    bool notLoaded = result.err.rfind(kNotLoaded, 0) == 0;
    if (!loaded && (notLoaded || !result.exited)) continue;
    loaded = true;
    if (status == 0) {
      whole = true;
      Mp4Reader mp4;
      EXPECT_TRUE(mp4.Open(target));
      continue;
    }
    ASSERT_EQ(status, kExportFailedStatus);
    EXPECT_FALSE(notLoaded) << "the libraries were loaded at a smaller limit";
    // Said once, as the other exports say it: none of libx264's own lines.
    EXPECT_EQ(result.err, "ellipse-envelope: cannot write " + target + ": out of memory\n");
    exportFailures += result.err == "ellipse-envelope: cannot write " + target + ": out of memory\n";
  }
  EXPECT_TRUE(whole);
  EXPECT_GT(exportFailures, 0) << "no limit fell inside the export";
}

// The encoder is a module of its own, found only where the program lies:
// without it an MP4 export says what is missing and leaves no file; a
// module where only the environment leads (the library path, the working
// folder) is never loaded.
TEST(Mp4Export, TheEncoderIsLoadedOnlyFromBesideTheProgram) {
#ifndef ELLIPSE_MP4_MODULE
  GTEST_SKIP() << "this build links the encoder into the program";
#else
  namespace fs = std::filesystem;
  const std::string kModule = "ellipse-envelope-mp4.so";
  TempDir dir;
  fs::create_directories(dir.Path("bin"));
  fs::create_directories(dir.Path("elsewhere"));
  fs::copy_file(ELLIPSE_PROGRAM, dir.Path("bin/ellipse-envelope"));
  fs::copy_file(ELLIPSE_MP4_MODULE, dir.Path("elsewhere/" + kModule));
  auto run = [&] {
    ChildSetup setup;
    setup.program = "/bin/sh";
    setup.arguments = {"-c", "cd '" + dir.Path("elsewhere") + "' && exec '" +
                                 dir.Path("bin/ellipse-envelope") +
                                 "' --headless --frames 3 --export ../video.mp4"};
    setup.inputBytes = "0.5\n";
    setup.environment = {{"LD_LIBRARY_PATH", dir.Path("elsewhere").c_str()}};
    setup.timeoutSeconds = 20;  // a run held by its module is a failure
    return RunChild(setup);
  };
  ChildResult alone = run();
  EXPECT_EQ(alone.ShellStatus(), kExportFailedStatus);
  EXPECT_EQ(alone.err, "ellipse-envelope: cannot write ../video.mp4: cannot load the video "
                       "encoder: " + kModule + " is not installed beside the program\n");
  EXPECT_FALSE(fs::exists(dir.Path("video.mp4")));

  // A library folder beside a copied program is anybody's: not looked in.
  const std::string libraryFolder = dir.Path("bin/" ELLIPSE_WINDOW_MODULE_FROM_BIN);
  fs::create_directories(libraryFolder);
  fs::copy_file(ELLIPSE_MP4_MODULE, libraryFolder + "/" + kModule);
  EXPECT_EQ(run().ShellStatus(), kExportFailedStatus);
  EXPECT_FALSE(fs::exists(dir.Path("video.mp4")));

  // A FIFO beside the program is refused at once, not waited on.
  ASSERT_EQ(mkfifo(dir.Path("bin/" + kModule).c_str(), 0644), 0);
  ChildResult fifo = run();
  EXPECT_TRUE(fifo.exited) << "held by the FIFO";
  EXPECT_EQ(fifo.ShellStatus(), kExportFailedStatus);
  EXPECT_NE(fifo.err.find("cannot load the video encoder: "), std::string::npos) << fifo.err;
  EXPECT_NE(fifo.err.find(kModule + ": not a regular file\n"), std::string::npos) << fifo.err;
  EXPECT_FALSE(fs::exists(dir.Path("video.mp4")));
  fs::remove(dir.Path("bin/" + kModule));

  // Beside the program, it is loaded.
  fs::copy_file(ELLIPSE_MP4_MODULE, dir.Path("bin/" + kModule));
  ChildResult beside = run();
  EXPECT_EQ(beside.ShellStatus(), 0) << beside.err;
  Mp4Reader mp4;
  EXPECT_TRUE(mp4.Open(dir.Path("video.mp4")));
#endif
}

}  // namespace
