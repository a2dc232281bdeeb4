// The window's save key while exploring and what lies over its picture,
// against screenshots through X: S writes exactly the picture on the
// screen, running or paused (the proof and the names as shown; the help,
// the caption and the notice never), a save never replaces another, and
// the help is whole at 640 x 480 and in full screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/control.h"
#include "display/drivers/overlay_screen.h"
#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"
#include "support/x_session.h"

namespace {

constexpr uint32_t kLightRed = 0xFF5555, kDarkGrey = 0x555555, kMagenta = 0xFF55FF, kBlack = 0;
constexpr char kTitle[] = "ellipse-envelope";

uint32_t Colour(const Rgb& c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// Pixels of the saved PNG that differ from the screenshot's picture at
// (left, top).
int Differing(const PngImage& png, const WindowImage& shot, int left = 0, int top = 0) {
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differing += Colour(png.palette[png.At(x, y)]) != shot.At(left + x, top + y);
  return differing;
}

// The saved picture as the surface's raster (its palette's colour 0 is the
// background's colour).
std::unique_ptr<Raster> AsRaster(const PngImage& png) {
  auto raster = std::make_unique<Raster>();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) raster->pixels[y][x] = png.At(x, y);
  for (int i = 0; i < 16; ++i) {
    if (Colour(kPalette[i]) == Colour(png.palette[0])) raster->background = static_cast<uint8_t>(i);
  }
  raster->touched.Whole();
  return raster;
}

class WindowOverlay : public testing::Test {
 protected:
  void Start(const std::vector<std::string>& arguments, const std::string& folder,
             const std::string& title = kTitle, int width = 1280, int height = 1024,
             bool windowManager = false) {
    x_ = std::make_unique<XSession>(width, height);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
    if (windowManager) {
      ASSERT_TRUE(x_->StartWindowManager()) << "evilwm did not start";
    }
    ChildSetup setup;
    setup.arguments = arguments;
    setup.inputBytes = "0.5\n";
    setup.environment = x_->ChildEnvironment();
    setup.workingDirectory = folder;
    program_ = std::make_unique<Child>(setup);
    w_ = x_->WaitForWindow(title);
    ASSERT_NE(w_, 0u);
  }
  // The one PNG saved into `folder`, once it is there whole.
  std::string SavedPng(const TempDir& folder, size_t count = 1) {
    std::vector<std::string> files;
    WaitUntil([&] {
      files = ListDirectory(folder.path());
      return files.size() == count &&
             std::all_of(files.begin(), files.end(), [](const std::string& f) { return f.size() > 4 && f.substr(f.size() - 4) == ".png"; });
    });
    return files.empty() ? "" : files.back();
  }
  void End() {
    ASSERT_EQ(x_->SendKeys(w_, "x"), "");
    x_->GrabWhen(w_, [](const WindowImage& i) { return i.Count(kMagenta) > 0; });
    ASSERT_EQ(x_->SendKeys(w_, "Escape"), "");
    EXPECT_EQ(program_->Wait(), 0);
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<Child> program_;
  unsigned long w_ = 0;
};

// Each frame stays up two seconds, so that the screenshot and the key
// fall in one frame: S, taken once the frame's pause is over, writes the
// frame that was on the screen (with its chords, the proof and its line,
// the names), says so over the picture for a moment, and the animation
// goes on; paused, the held frame.
TEST_F(WindowOverlay, SWritesThePictureOnTheScreenRunningOrPaused) {
  struct Case {
    const char* what;
    const char* keys;  // before the screenshot
  } cases[] = {{"running", "q"}, {"paused", "space q"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    ASSERT_NO_FATAL_FAILURE(
        Start({"--explore", "--scale", "1", "--focus", "0.5,0.2", "--pause-ms", "2000"}, folder.path(),
              std::string(kTitle) + " - F2 = (0.50, 0.20) ellipse"));
    ASSERT_EQ(x_->SendKeys(w_, c.keys), "");
    const WindowImage shown = x_->GrabWhen(w_, [](const WindowImage& i) { return i.Count(kLightRed) > 20; });
    ASSERT_GT(shown.Count(kLightRed), 20) << "the proof on the screen";
    ASSERT_EQ(x_->SendKeys(w_, "s"), "");
    const std::string name = SavedPng(folder);
    ASSERT_FALSE(name.empty());
    PngImage png;
    ASSERT_TRUE(ReadPalettePng(folder.Path(name), png));
    EXPECT_EQ(Differing(png, shown), 0) << "the file is the picture that was on the screen";
    const WindowImage notice = x_->GrabWhen(w_, [](const WindowImage& i) { return i.At(639, 1) == kDarkGrey; });
    EXPECT_EQ(notice.At(639, 1), kDarkGrey) << "where it went, over the picture";
    EXPECT_NE(Colour(png.palette[png.At(639, 1)]), kDarkGrey) << "and not in the file";
    EXPECT_TRUE(WaitUntil([&] { return x_->Title(w_) == std::string(kTitle) + " - saved " + name; }))
        << x_->Title(w_);
    const WindowImage later = x_->GrabWhen(w_, [](const WindowImage& i) { return i.At(639, 1) != kDarkGrey; },
                                           std::chrono::seconds(6));
    EXPECT_NE(later.At(639, 1), kDarkGrey) << "the notice goes after a moment";
    if (std::string(c.what) == "running") {
      EXPECT_GT(Differing(png, x_->GrabWhen(w_, [&](const WindowImage& i) { return Differing(png, i) > 0; })), 0)
          << "the animation went on";
    }
    EXPECT_TRUE(program_->Running()) << "S ends nothing";
    ASSERT_NO_FATAL_FAILURE(End());
  }
}

// Two saves in one second: two files, the second under the next name; the
// first is kept.
TEST_F(WindowOverlay, TwoSavesInOneSecondGiveTwoFiles) {
  TempDir folder;
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}, folder.path()));
  ASSERT_EQ(x_->SendKeys(w_, "x"), "");
  x_->GrabWhen(w_, [](const WindowImage& i) { return i.Count(kMagenta) > 0; });
  ASSERT_EQ(x_->SendKeys(w_, "s s"), "");
  SavedPng(folder, 2);
  std::vector<std::string> files = ListDirectory(folder.path());
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& f : files) {
    PngImage png;
    EXPECT_TRUE(ReadPalettePng(folder.Path(f), png)) << f;
  }
  const std::string first = files[0].substr(0, files[0].size() - 4);
  if (files[1].rfind(first, 0) == 0) {
    EXPECT_EQ(files[1], first + "-2.png") << "the same second";
  }
  ASSERT_EQ(x_->SendKeys(w_, "Escape"), "");
  EXPECT_EQ(program_->Wait(), 0);
  EXPECT_NE(program_->err().find("saved the picture to " + files[0]), std::string::npos);
  EXPECT_NE(program_->err().find("saved the picture to " + files[1]), std::string::npos);
}

// The help of the mode is all there, wrapped over the picture's foot, at
// 640 x 480 scale 1 and in full screen (with the caption there): the
// screen is the saved picture with exactly that overlay over it.
TEST_F(WindowOverlay, TheWholeHelpAtScaleOneAndInFullScreen) {
  struct Case {
    const char* what;
    bool fullScreen;
  } cases[] = {{"640 x 480 at scale 1", false}, {"full screen at 1366 x 768", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    const std::string title = std::string(kTitle) + " - F2 = (0.50, 0.00) ellipse";
    if (c.fullScreen) {
      ASSERT_NO_FATAL_FAILURE(Start({"--explore", "--fullscreen"}, folder.path(), title, 1366, 768, true));
    } else {
      ASSERT_NO_FATAL_FAILURE(Start({"--explore", "--scale", "1"}, folder.path(), title));
    }
    // Full screen fills the screen: "=" makes the picture pixel-exact.
    ASSERT_EQ(x_->SendKeys(w_, c.fullScreen ? "space F1 equal" : "space F1"), "");
    // The picture pixel-exact (at the window's centre, black round it), the
    // help up and the frame held (the same in two grabs far enough apart
    // that a frame still running could not last from one to the other).
    WindowImage before;
    auto exact = [&before](const WindowImage& i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const int left = (i.width - 640) / 2, top = (i.height - 480) / 2;
      const bool still = i.pixels == before.pixels;
      before = i;
      return still && (left == 0 || i.At(left - 1, top + 240) == kBlack) && i.At(left + 1, top + 470) == kDarkGrey;
    };
    WindowImage shot = x_->GrabWhen(w_, exact);
    ASSERT_TRUE(exact(shot) || exact(x_->Grab(w_))) << shot.width << " x " << shot.height;
    if (c.fullScreen) {
      EXPECT_EQ(shot.width, 1366);
    }
    const int left = (shot.width - 640) / 2, top = (shot.height - 480) / 2;
    ASSERT_EQ(x_->SendKeys(w_, "s"), "");
    PngImage png;
    ASSERT_TRUE(ReadPalettePng(folder.Path(SavedPng(folder)), png));
    EXPECT_EQ(Colour(png.palette[png.At(1, 470)]), Colour(kPalette[kBlue])) << "no help in the file";

    OverlayScreen expected;
    Overlay overlay;
    overlay.help = KeysShown(true, false);
    overlay.caption = "F2 = (0.50, 0.00) ellipse";
    expected.Set(overlay, 0);
    expected.Update(0, c.fullScreen);
    auto picture = AsRaster(png);
    PixelBox all = picture->touched;
    const Raster& composed = expected.Compose(*picture, all);
    ASSERT_GE(OverlayScreen::Wrap(overlay.help, 79).size(), 2u);
    int differing = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) differing += Colour(composed.Shown(composed.pixels[y][x])) != shot.At(left + x, top + y);
    EXPECT_EQ(differing, 0) << "the screen: the picture with the whole help over it"
                            << (c.fullScreen ? " and the caption" : "");
    ASSERT_NO_FATAL_FAILURE(End());
  }
}

}  // namespace
