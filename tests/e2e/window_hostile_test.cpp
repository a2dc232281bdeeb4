// The window under what scripts, other clients and odd screens do to it:
// --frames and --export scripted in the window, the window closed or
// destroyed before the export was written, scales that do not fit, and
// screens of other sizes. Each test starts its own X server.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/sanitizers.h"
#include "support/child.h"
#include "support/files.h"
#include "support/x_session.h"

namespace {

constexpr char kTitle[] = "ellipse-envelope";
constexpr uint32_t kMagenta = 0xFF55FF, kYellow = 0xFFFF55;

// The final picture is up: its three constructions include the magenta one.
bool ShowsFinalPicture(const WindowImage& i) { return i.Count(kMagenta) > 0; }
// The animation is under way: the ellipse is drawn from the second frame on.
bool ShowsAnimation(const WindowImage& i) { return i.Count(kYellow) > 400 && !ShowsFinalPicture(i); }

class HostileWindow : public testing::Test {
 protected:
  void Open(int width = 1280, int height = 1024) {
    x_ = std::make_unique<XSession>(width, height);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start (scripts/test.sh installs it)";
  }

  // Starts the program with `entry` piped in; its window once shown.
  unsigned long Start(const std::vector<std::string>& options, const std::string& entry = "0.5\n") {
    ChildSetup setup;
    setup.arguments = options;
    setup.inputBytes = entry;
    setup.environment = x_->ChildEnvironment();
    program_ = std::make_unique<Child>(setup);
    unsigned long w = x_->WaitForWindow(kTitle);
    if (!w) {
      program_->Wait(std::chrono::milliseconds(0));
      ADD_FAILURE() << "no window appeared; the program wrote:\n" << program_->out() << program_->err();
    }
    return w;
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<Child> program_;  // ends before the X server
};

// A key arrives once N frames are complete, as headless: the final picture
// comes up by itself and is the headless run's to the byte; Esc still ends.
TEST_F(HostileWindow, FramesScriptTheKeyInTheWindowAsHeadless) {
  Open();
  TempDir dir;
  unsigned long w = Start({"--scale", "1", "--pause-ms", "0", "--frames", "357", "--export",
                           dir.Path("window.png")},
                          "0.114\n");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
  ASSERT_FALSE(program_->Wait(std::chrono::milliseconds(300)).has_value()) << "ended before Esc";
  ASSERT_EQ(x_->SendKeys(w, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0) << program_->err();

  ChildResult headless = RunEllipse(
      {"--headless", "--frames", "357", "--export", dir.Path("headless.png")}, "0.114\n");
  ASSERT_EQ(headless.ShellStatus(), 0);
  std::string windowPicture = ReadWholeFile(dir.Path("window.png"));
  EXPECT_FALSE(windowPicture.empty());
  EXPECT_EQ(windowPicture, ReadWholeFile(dir.Path("headless.png")));
}

// Only a frame to be shown waits for its time; the frames between are
// worked out at once, and the pauses they stand for still pass: 150 frames
// of 10 ms take a second and a half, less the wait of the last one.
TEST_F(HostileWindow, FramesBetweenThoseShownKeepThePace) {
  Open();
  auto start = std::chrono::steady_clock::now();
  unsigned long w = Start({"--scale", "1", "--pause-ms", "10", "--frames", "150"});
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1450));
  ASSERT_EQ(x_->SendKeys(w, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0) << program_->err();
}

// Closed (the close button), destroyed by another client, or cut off with
// its connection (xkill) before the picture was final: with an export
// asked for, its loss is said and the status is 4; without one each is a
// plain end.
TEST_F(HostileWindow, ClosedOrDestroyedBeforeTheExportIsWritten) {
  Open();
  for (const std::string way : {"closed", "destroyed", "killed"})
    for (bool exporting : {true, false}) {
      SCOPED_TRACE(way + (exporting ? ", exporting" : ""));
      TempDir dir;
      std::vector<std::string> options = {"--scale", "1"};
      if (exporting) options.insert(options.end(), {"--export", dir.Path("run.gif")});
      unsigned long w = Start(options);
      ASSERT_NE(w, 0u);
      ASSERT_TRUE(ShowsAnimation(x_->GrabWhen(w, ShowsAnimation)));
      if (way == "closed")
        x_->RequestClose(w);
      else if (way == "destroyed")
        x_->Destroy(w);
      else
        x_->KillClient(w);
      EXPECT_EQ(program_->Wait(), exporting ? 4 : 0);
      EXPECT_EQ(program_->err(),
                exporting ? "ellipse-envelope: " + dir.Path("run.gif") +
                                " was not written: the window was closed before the final picture\n"
                          : "");
      EXPECT_TRUE(ListDirectory(dir.path()).empty());
    }
}

// An X error about another window (a drag whose source is gone, which SDL
// answers) is not the window's own end: the run goes on to its final
// picture and Esc, status 0, or writes its export.
TEST_F(HostileWindow, AnErrorAboutAnotherWindowLeavesTheRunGoing) {
  Open();
  for (bool exporting : {false, true}) {
    SCOPED_TRACE(exporting ? "exporting" : "not exporting");
    TempDir dir;
    std::vector<std::string> options = {"--scale", "1"};
    if (exporting) options.insert(options.end(), {"--export", dir.Path("run.png")});
    unsigned long w = Start(options);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(ShowsAnimation(x_->GrabWhen(w, ShowsAnimation)));
    for (int i = 0; i < 3; ++i) ASSERT_NE(x_->DragFromAGoneWindow(w), 0u);
    EXPECT_FALSE(program_->Wait(std::chrono::milliseconds(1000)).has_value())
        << "the run ended: " << program_->err();
    ASSERT_EQ(x_->SendKeys(w, "space"), "");
    EXPECT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
    ASSERT_EQ(x_->SendKeys(w, "Escape"), "");
    EXPECT_EQ(program_->Wait(), 0);
    EXPECT_EQ(program_->err(), "");
    if (exporting) {
      EXPECT_EQ(ListDirectory(dir.path()), std::vector<std::string>{"run.png"});
    }
  }
}

#ifdef ELLIPSE_NO_TEXTURE
// A renderer that can make no texture: the picture is shown through the
// window's own surface, and the run goes on as ever.
TEST_F(HostileWindow, WithoutATextureTheWindowsSurfaceShowsThePicture) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "a library preloaded before the sanitizer's runtime stops the program";
#endif
  Open();
  ChildSetup setup;
  setup.arguments = {"--scale", "1", "--pause-ms", "0", "--frames", "50"};
  setup.inputBytes = "0.5\n";
  setup.environment = x_->ChildEnvironment();
  setup.environment.push_back({"SDL_RENDER_DRIVER", "software"});  // a renderer, on any machine
  setup.environment.push_back({"LD_PRELOAD", ELLIPSE_NO_TEXTURE});
  program_ = std::make_unique<Child>(setup);
  unsigned long w = x_->WaitForWindow(kTitle);
  ASSERT_NE(w, 0u) << (program_->Wait(std::chrono::milliseconds(0)), program_->err());
  EXPECT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
  ASSERT_EQ(x_->SendKeys(w, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0);
  EXPECT_EQ(program_->err(), "");
}
#endif

// A signal that ends the run, and the connection cut at the same moment:
// taking the window down must not wait on a server that is gone (SDL waits
// there for its answers, and would spin for ever). The run ends by the
// signal, every time.
TEST_F(HostileWindow, AnEndingSignalAsTheConnectionIsCutStillEnds) {
  Open();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    unsigned long w = Start({"--scale", "1"});
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(ShowsAnimation(x_->GrabWhen(w, ShowsAnimation)));
    program_->Signal(SIGTERM);
    x_->KillClient(w);
    std::optional<int> status = program_->Wait();
    ASSERT_TRUE(status.has_value()) << "still running after the deadline";
    EXPECT_EQ(*status, 128 + SIGTERM);
  }
}

// A scale too large for the screen falls back to the largest that fits,
// with a word on standard error; without --scale that largest one is
// taken, the smaller of the two fits (2 on a 1920 x 1080 screen, where the
// width alone would allow 3).
TEST_F(HostileWindow, ScalesThatDoNotFitTheScreenFallBack) {
  struct Case {
    int screenWidth, screenHeight;
    const char* scale;  // nullptr: no --scale
    int width, height;
    const char* notice;
  };
  const Case cases[] = {
      {1280, 1024, "3", 1280, 960,
       "ellipse-envelope: --scale 3 does not fit the 1280 x 1024 screen; using scale 2\n"},
      {1280, 1024, "60", 1280, 960,
       "ellipse-envelope: --scale 60 does not fit the 1280 x 1024 screen; using scale 2\n"},
      {1920, 1080, nullptr, 1280, 960, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale ? c.scale : "default");
    Open(c.screenWidth, c.screenHeight);
    std::vector<std::string> options = {"--pause-ms", "60000"};
    if (c.scale) options.insert(options.end(), {"--scale", c.scale});
    unsigned long w = Start(options);
    ASSERT_NE(w, 0u);
    WindowImage shot = x_->GrabWhen(w, [](const WindowImage& i) { return i.width > 0; });
    EXPECT_EQ(shot.width, c.width);
    EXPECT_EQ(shot.height, c.height);
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 128 + SIGTERM);
    EXPECT_EQ(program_->err(), c.notice);
    program_.reset();
  }
}

// On a screen smaller than the picture the window cannot be centred: its
// top-left corner (and the title bar a window manager puts there) stays
// on the screen.
TEST_F(HostileWindow, OnASmallScreenTheCornerStaysOnIt) {
  Open(320, 240);
  unsigned long w = Start({"--pause-ms", "60000"});
  ASSERT_NE(w, 0u);
  int x = -1, y = -1;
  ASSERT_TRUE(x_->Position(w, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace
