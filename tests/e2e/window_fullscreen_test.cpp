// Full screen (F11, --fullscreen) and the picture that fills the window
// (--fit, '='), on projector-sized screens with a window manager, as a
// desktop has, and without one, as a kiosk has: full screen fills the
// screen's height or width, aspect kept, scaled smoothly, unless '=' asks
// for the pixel-exact picture; a window stays pixel-exact at the largest
// whole scale that fits unless --fit (or '=') fills it. The two keys are the
// window's own: the animation never takes them for the key that freezes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "support/child.h"
#include "support/files.h"
#include "support/sanitizers.h"
#include "support/x_session.h"

namespace {

constexpr char kTitle[] = "ellipse-envelope";
constexpr uint32_t kBlue = 0x0000AA, kRed = 0xAA0000, kYellow = 0xFFFF55, kWhite = 0xFFFFFF,
                   kMagenta = 0xFF55FF, kBlack = 0x000000;

struct Screen {
  int width, height;
  bool windowManager;
};

// Where the picture lies in the window, and at what size.
struct Placement {
  int left, top, width, height;
};

bool IsPaletteColour(uint32_t colour) {
  for (const Rgb& c : kPalette)
    if (colour == (uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b)) return true;
  return false;
}

int CountOffPalette(const WindowImage& i) {
  return static_cast<int>(std::count_if(i.pixels.begin(), i.pixels.end(),
                                        [](uint32_t p) { return !IsPaletteColour(p); }));
}

// Everything round the picture is black, its edge pixels are the
// picture's blue.
bool Letterboxed(const WindowImage& i, const Placement& p) {
  const int midX = p.left + p.width / 2, midY = p.top + p.height / 2;
  auto black = [&](int x, int y) {
    return x < 0 || y < 0 || x >= i.width || y >= i.height || i.At(x, y) == kBlack;
  };
  return black(p.left - 1, midY) && black(midX, p.top - 1) && black(p.left + p.width, midY) &&
         black(midX, p.top + p.height) && i.At(p.left, midY) == kBlue &&
         i.At(p.left + p.width - 1, midY) == kBlue && i.At(midX, p.top) == kBlue &&
         i.At(midX, p.top + p.height - 1) == kBlue;
}

void ExpectLetterbox(const WindowImage& i, const Placement& p) {
  EXPECT_TRUE(Letterboxed(i, p)) << "the picture " << p.width << " x " << p.height << " at "
                                 << p.left << "," << p.top << " in the " << i.width << " x "
                                 << i.height << " window, black round it";
}

// Pixel-exact at scale 1: the scene's known pixels where they belong, and
// no colour but the palette's.
void ExpectPixelExact(const WindowImage& i, const Placement& p) {
  ExpectLetterbox(i, p);
  EXPECT_EQ(i.At(p.left + 320, p.top + 240), kRed) << "F1";
  EXPECT_EQ(i.At(p.left + 435, p.top + 240), kYellow) << "F2";
  EXPECT_EQ(i.At(p.left + 550, p.top + 240), kWhite) << "the director circle";
  EXPECT_EQ(CountOffPalette(i), 0);
}

// Filled and scaled smoothly: the director circle (radius 230 about the
// picture's centre) reaches as far up, down, left and right as the scale
// puts it, the same both ways, and mixed colours show the smoothing.
void ExpectFilled(const WindowImage& i, const Placement& p) {
  ExpectLetterbox(i, p);
  const double scale = p.height / 480.0;
  EXPECT_NEAR(p.width / 640.0, scale, 0.01) << "the aspect kept";
  auto at = [&](double picture) { return (picture + 0.5) * scale - 0.5; };
  const int midX = p.left + p.width / 2, midY = p.top + p.height / 2;
  auto off = [&](int x, int y) { return i.At(x, y) != kBlue; };
  int top = p.top, bottom = p.top + p.height - 1, left = p.left, right = p.left + p.width - 1;
  while (top < bottom && !off(midX, top)) ++top;
  while (bottom > top && !off(midX, bottom)) --bottom;
  while (left < right && !off(left, midY)) ++left;
  while (right > left && !off(right, midY)) --right;
  EXPECT_NEAR(top - p.top, at(10), 2.5) << "the circle's top";
  EXPECT_NEAR(bottom - p.top, at(470), 2.5) << "its bottom";
  EXPECT_NEAR(left - p.left, at(90), 2.5) << "its left";
  EXPECT_NEAR(right - p.left, at(550), 2.5) << "its right";
  EXPECT_GT(CountOffPalette(i), 1000) << "mixed colours along the lines";
}

class FullscreenWindow : public testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XSession>(GetParam().width, GetParam().height);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
    if (GetParam().windowManager) {
      ASSERT_TRUE(x_->StartWindowManager()) << "evilwm did not start (scripts/test.sh installs it)";
    }
  }

  // Starts the program with "0.5" piped in and the options given, and
  // waits for its window.
  void Start(const std::vector<std::string>& options,
             const std::vector<std::pair<std::string, std::string>>& more = {}) {
    ChildSetup setup;
    setup.arguments = options;
    setup.inputBytes = "0.5\n";
    setup.environment = x_->ChildEnvironment();
    for (const auto& [name, value] : more) setup.environment.push_back({name, value.c_str()});
    program_ = std::make_unique<Child>(setup);
    w_ = x_->WaitForWindow(kTitle);
    ASSERT_NE(w_, 0u) << "no window appeared";
  }

  void Keys(const std::string& keys) { ASSERT_EQ(x_->SendKeys(w_, keys), ""); }

  // The window grabbed once it is `width` x `height` and `ready` holds.
  template <typename Ready>
  WindowImage SizedGrab(int width, int height, Ready ready) {
    return x_->GrabWhen(w_, [&](const WindowImage& i) {
      return i.width == width && i.height == height && ready(i);
    });
  }

  // The window grabbed once it covers the screen with the picture placed.
  WindowImage FullscreenGrab(const Placement& p) {
    return SizedGrab(GetParam().width, GetParam().height,
                     [&](const WindowImage& i) { return Letterboxed(i, p); });
  }
  Placement Centred(int width, int height) const {
    return {(GetParam().width - width) / 2, (GetParam().height - height) / 2, width, height};
  }
  // '=' in full screen: the pixel-exact picture in the middle, then the
  // picture filling `width` x `height` again.
  void ExpectEqualsSwitchesAndBack(int width, int height) {
    Keys("equal");
    ExpectPixelExact(FullscreenGrab(Centred(640, 480)), Centred(640, 480));
    Keys("equal");
    ExpectFilled(FullscreenGrab(Centred(width, height)), Centred(width, height));
  }

  void EndWithEsc() {
    Keys("Escape");
    EXPECT_EQ(program_->Wait(), 0) << program_->err();
  }
  // A frame's pause of a minute holds a key back until it ends.
  void EndWithSigterm() {
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 128 + SIGTERM) << program_->err();
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<Child> program_;  // ends before the X server
  unsigned long w_ = 0;
};

// Full screen fills the screen's height (4:3 screens: all of it),
// smoothly; '=' gives the pixel-exact picture (scale 1 in the middle: 768 <
// 960) and the filled one again; F11 gives the window back at its size,
// pixel-exact as it was.
TEST_P(FullscreenWindow, F11FillsTheScreenEqualsSwitchesAndF11GivesTheWindowBack) {
  ASSERT_NO_FATAL_FAILURE(Start({"--pause-ms", "60000"}));
  const int height = GetParam().height, width = height * 4 / 3;
  Keys("F11");
  WindowImage shot = FullscreenGrab(Centred(width, height));
  ASSERT_EQ(shot.width, GetParam().width) << "not full screen";
  ExpectFilled(shot, Centred(width, height));

  ExpectEqualsSwitchesAndBack(width, height);

  Keys("F11");
  shot = SizedGrab(640, 480, [](const WindowImage& i) { return i.At(320, 240) == kRed; });
  ASSERT_EQ(shot.width, 640) << "the window back at its size";
  ExpectPixelExact(shot, {0, 0, 640, 480});
  EndWithSigterm();
}

// --fullscreen opens filled, with or without --fit, laid out for the
// window it has; '=' goes to the pixel-exact picture and back.
TEST_P(FullscreenWindow, FullscreenOpensFilledAndEqualsSwitchesBack) {
  for (bool fit : {false, true}) {
    SCOPED_TRACE(fit ? "--fit" : "without --fit");
    std::vector<std::string> options = {"--fullscreen", "--pause-ms", "60000"};
    if (fit) options.push_back("--fit");
    ASSERT_NO_FATAL_FAILURE(Start(options));
    const int height = GetParam().height, width = height * 4 / 3;
    WindowImage shot = FullscreenGrab(Centred(width, height));
    ASSERT_EQ(shot.width, GetParam().width) << "not full screen";
    ASSERT_EQ(shot.height, GetParam().height) << "not full screen";
    ExpectFilled(shot, Centred(width, height));

    ExpectEqualsSwitchesAndBack(width, height);
    EndWithSigterm();
  }
}

// The keys meet the animation under way, and it goes on through them: only
// Space then freezes it.
TEST_P(FullscreenWindow, F11AndEqualsNeverFreezeTheAnimation) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  x_->GrabWhen(w_, [](const WindowImage& i) { return i.Count(kYellow) > 400; });
  Keys("F11");
  WindowImage before = FullscreenGrab(Centred(GetParam().height * 4 / 3, GetParam().height));
  WindowImage later = x_->GrabWhen(w_, [&](const WindowImage& i) {
    return i.width == before.width && i.pixels != before.pixels;
  });
  EXPECT_NE(later.pixels, before.pixels) << "the animation stopped";
  EXPECT_EQ(CountMagentaish(before), 0) << "frozen into the final picture";
  EXPECT_EQ(CountMagentaish(later), 0) << "frozen into the final picture";
  Keys("equal F11");
  WindowImage window = SizedGrab(640, 480, [](const WindowImage&) { return true; });
  EXPECT_EQ(window.Count(kMagenta), 0) << "frozen into the final picture";
  Keys("space");
  EXPECT_GT(x_->GrabWhen(w_, [](const WindowImage& i) { return i.Count(kMagenta) > 0; })
                .Count(kMagenta), 0) << "Space froze it";
  EndWithEsc();
}

#ifdef ELLIPSE_FULLSCREEN_REQUESTS
// SDL's full-screen request waits for a window manager's grant: without
// one it never comes, and each F11 stalled the animation. There the window
// covers the screen by itself and asks SDL nothing; with one, each F11 asks.
TEST_P(FullscreenWindow, F11AsksSdlForFullScreenOnlyWhereAWindowManagerGrantsIt) {
#ifdef ELLIPSE_UNDER_ASAN
  GTEST_SKIP() << "a library preloaded before the sanitizer's runtime stops the program";
#endif
  TempDir dir;
  const std::string requests = dir.Path("requests");
  ASSERT_NO_FATAL_FAILURE(Start({"--pause-ms", "60000"}, {{"LD_PRELOAD", ELLIPSE_FULLSCREEN_REQUESTS},
                                                          {"ELLIPSE_FULLSCREEN_REQUESTS", requests}}));
  const int height = GetParam().height, width = height * 4 / 3;
  for (int press = 0; press < 2; ++press) {
    Keys("F11");
    ExpectFilled(FullscreenGrab(Centred(width, height)), Centred(width, height));
    Keys("F11");
    SizedGrab(640, 480, [](const WindowImage& i) { return i.At(320, 240) == kRed; });
  }
  EndWithSigterm();
  const std::string asked = ReadWholeFile(requests);
  const size_t count = static_cast<size_t>(std::count(asked.begin(), asked.end(), '\n'));
  EXPECT_EQ(count, GetParam().windowManager ? 4u : 0u);
}
#endif

INSTANTIATE_TEST_SUITE_P(Projectors, FullscreenWindow,
                         testing::Values(Screen{1366, 768, true}, Screen{1024, 768, true},
                                         Screen{1366, 768, false}, Screen{1024, 768, false}),
                         [](const testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height) +
                                  (info.param.windowManager ? "" : "Kiosk");
                         });

// A window resized with --fit holds the picture as large as it can, aspect
// kept, however it is shaped; without --fit, at the largest whole scale.
struct Resized {
  int width, height;
  Placement fitted;
};

class FitWindow : public testing::TestWithParam<Resized> {};

TEST_P(FitWindow, AResizedWindowIsFilledSmoothly) {
  const Resized& r = GetParam();
  XSession x;
  ASSERT_TRUE(x.ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
  ChildSetup setup;
  setup.arguments = {"--fit", "--scale", "1", "--pause-ms", "60000"};
  setup.inputBytes = "0.5\n";
  setup.environment = x.ChildEnvironment();
  Child program(setup);
  unsigned long w = x.WaitForWindow(kTitle);
  ASSERT_NE(w, 0u) << "no window appeared";
  x.Move(w, 0, 0);  // wholly on the screen, to be grabbed whole
  x.Resize(w, r.width, r.height);
  WindowImage shot = x.GrabWhen(w, [&](const WindowImage& i) {
    return i.width == r.width && i.height == r.height && Letterboxed(i, r.fitted);
  });
  ASSERT_EQ(shot.width, r.width);
  ExpectFilled(shot, r.fitted);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FitWindow,
                         testing::Values(Resized{1000, 600, {100, 0, 800, 600}},
                                         Resized{700, 900, {0, 187, 700, 525}}),
                         [](const testing::TestParamInfo<Resized>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
