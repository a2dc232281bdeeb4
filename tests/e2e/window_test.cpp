// The real window, end to end: each test starts its own X server (Xvfb, on
// a display number it picks itself), runs the built program against it with
// a piped number, and looks at the window through X: its pixels, its size,
// and what keys and the window manager's close request do.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "display/graphics.h"
#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"
#include "support/tmux.h"
#include "support/x_session.h"

namespace {

constexpr char kPrompt[] = "Enter the abscissa of the focus (from -0.999 to +0.999)\n";
constexpr char kTitle[] = "ellipse-envelope";

// 0xRRGGBB of the colours the picture uses.
constexpr uint32_t kBlue = 0x0000AA, kGreen = 0x00AA00, kRed = 0xAA0000, kLightBlue = 0x5555FF,
                   kMagenta = 0xFF55FF, kYellow = 0xFFFF55, kWhite = 0xFFFFFF, kBlack = 0x000000;

// How long a test watches for an end that must not come.
constexpr std::chrono::milliseconds kNoEndWindow{500};

// The final picture is up: its three constructions include the magenta one.
bool ShowsFinalPicture(const WindowImage& i) { return i.Count(kMagenta) > 0; }

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XSession>();
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
  }

  // Starts the program with "0.5" piped in and the options given.
  void Start(const std::vector<std::string>& options) {
    ChildSetup setup;
    setup.arguments = options;
    setup.inputBytes = "0.5\n";
    setup.environment = x_->ChildEnvironment();
    program_.reset();
    program_ = std::make_unique<Child>(setup);
  }

  // Waits for the program to end: its status (or 128 + signal).
  std::optional<int> Finish(std::chrono::milliseconds timeout = kDeadline) {
    return program_->Wait(timeout);
  }
  const std::string& Stdout() const { return program_->out(); }
  const std::string& Stderr() const { return program_->err(); }

  // The program's window, once it is shown.
  unsigned long WaitForWindow() {
    unsigned long w = x_->WaitForWindow(kTitle);
    if (!w) {
      program_->Wait(std::chrono::milliseconds(0));
      ADD_FAILURE() << "no window appeared; the program wrote:\n" << Stdout() << Stderr();
    }
    return w;
  }

  // Until the animation is under way, so that keys meet it mid-way: the
  // ellipse is drawn from the second frame on, and the final picture is not
  // up yet.
  void WaitForAnimation(unsigned long w) {
    WindowImage shot = x_->GrabWhen(w, [](const WindowImage& i) {
      return i.Count(kYellow) > 400 && !ShowsFinalPicture(i);
    });
    ASSERT_GT(shot.Count(kYellow), 400) << "the animation did not start";
  }

  void SendKeys(unsigned long w, const std::string& keys) {
    std::string complaint = x_->SendKeys(w, keys);
    ASSERT_EQ(complaint, "");
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<Child> program_;  // ends before the X server
};

// With a frame's pause of a minute the first frame stays up: the static
// scene with the first construction drawn over it.
TEST_F(WindowTest, ShowsTheStaticSceneAtScaleOneAndEndsAtOnceOnSigterm) {
  Start({"--scale", "1", "--pause-ms", "60000"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  WindowImage shot = x_->GrabWhen(w, [](const WindowImage& i) { return i.At(100, 100) == kBlue; });
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);

  EXPECT_EQ(shot.At(320, 240), kRed) << "F1";
  EXPECT_EQ(shot.At(435, 240), kYellow) << "F2";
  for (auto [x, y] : {std::pair{550, 240}, {90, 240}, {320, 10}, {320, 470}})
    EXPECT_EQ(shot.At(x, y), kWhite) << "director circle at " << x << "," << y;
  EXPECT_EQ(shot.At(492, 240), kWhite) << "the first bisector chord, x = 0.75";
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 100}, {380, 240}})
    EXPECT_EQ(shot.At(x, y), kBlue) << "background at " << x << "," << y;
  // Nothing else yet: no ellipse, no auxiliary circle, nothing off-palette.
  int blue = shot.Count(kBlue), white = shot.Count(kWhite);
  EXPECT_EQ(shot.Count(kRed), 1);
  EXPECT_EQ(shot.Count(kYellow), 1);
  EXPECT_EQ(blue + white + 2, 640 * 480);
  EXPECT_GT(white, 1200);  // the circle's 2 pi 230 and the construction

  // Ended long before the minute's pause is over.
  static_assert(kDeadline < std::chrono::milliseconds(60000));
  program_->Signal(SIGTERM);
  EXPECT_EQ(Finish(), 128 + SIGTERM);
  EXPECT_EQ(Stdout(), kPrompt);
}

// The picture at 640 x 480, from a window at scale k, where every picture
// pixel must be one k x k block.
WindowImage Unscaled(const WindowImage& shot, int k) {
  WindowImage picture;
  picture.width = shot.width / k;
  picture.height = shot.height / k;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      uint32_t p = shot.At(x * k, y * k);
      for (int i = 0; i < k * k; ++i)
        if (shot.At(x * k + i % k, y * k + i / k) != p) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is not one block";
          return picture;
        }
      picture.pixels.push_back(p);
    }
  return picture;
}

// A scale, and an extension the X server goes without ("": none).
struct FinalPictureCase {
  int scale;
  const char* without;
};
void PrintTo(const FinalPictureCase& c, std::ostream* out) {
  *out << "scale " << c.scale << (*c.without ? " without " : "") << c.without;
}

class FinalPictureTest : public WindowTest, public testing::WithParamInterface<FinalPictureCase> {
 protected:
  // A screen that holds the window at scale 3 (1920 x 1440).
  void SetUp() override {
    const FinalPictureCase c = GetParam();
    x_ = std::make_unique<XSession>(c.scale >= 3 ? 2048 : 1280, c.scale >= 3 ? 1536 : 1024, c.without);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
  }
};

// The window shows exactly what was drawn: the final picture, exported by
// the same run, against the window's pixels, at scales 1 to 3 (where the
// frames before it were shown by colouring in only what changed, and the
// server scaled them), and through SDL's own window surface where the
// server cannot share memory or render.
TEST_P(FinalPictureTest, AKeyFreezesTheFinalPictureAndEscEndsWithinASecond) {
  const int k = GetParam().scale;
  TempDir dir;
  std::string exported = dir.Path("final.png");
  Start({"--scale", std::to_string(k), "--export", exported});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  WaitForAnimation(w);
  SendKeys(w, "x");
  ASSERT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
  PngImage png;
  ASSERT_TRUE(ReadPalettePng(exported, png));
  ASSERT_EQ(png.width, 640);
  // Window pixels (sampled at each picture pixel's corner) that differ from
  // the export. Another client's grab can fall between two of the requests
  // that show a picture, so it is grabbed until it matches or the deadline.
  auto differencesFrom = [&](const WindowImage& scaled) {
    if (scaled.width != 640 * k || scaled.height != 480 * k) return -1;
    int differences = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        Rgb c = png.palette[png.At(x, y)];
        differences += scaled.At(x * k, y * k) != (uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
      }
    return differences;
  };
  WindowImage scaled = x_->GrabWhen(w, [&](const WindowImage& i) { return differencesFrom(i) == 0; });
  ASSERT_EQ(scaled.width, 640 * k);
  ASSERT_EQ(scaled.height, 480 * k);
  WindowImage shot = Unscaled(scaled, k);
  ASSERT_EQ(shot.width, 640);
  const int differences = differencesFrom(scaled);
  EXPECT_EQ(differences, 0) << "pixels that differ from the exported final picture";

  // The three constructions, the auxiliary circle and the ellipse.
  EXPECT_GT(shot.Count(kRed), 300);
  EXPECT_GT(shot.Count(kMagenta), 300);
  EXPECT_GT(shot.Count(kLightBlue), 300);
  EXPECT_GT(shot.Count(kGreen), 400);
  EXPECT_GT(shot.Count(kYellow), 400);
  // No white is left but the director circle's: every frame was wiped.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (shot.At(x, y) == kWhite) {
        double r = std::hypot(x - 320, y - 240);
        ASSERT_NEAR(r, 230, 1.5) << "white left at " << x << "," << y;
      }

  // "esc" and the labels, glyph for glyph, in yellow.
  OpenMemorySurface();
  SetColor(14);
  OutTextXY(0, 0, "esc");
  OutTextXY(315, 245, "F1");
  OutTextXY(430, 245, "F2");
  const Raster& text = CurrentRaster();
  for (auto [left, top, width] : {std::tuple{0, 0, 24}, {315, 245, 16}, {430, 245, 16}}) {
    int glyphPixels = 0;
    for (int y = top; y < top + 8; ++y)
      for (int x = left; x < left + width; ++x) {
        bool glyph = text.pixels[y][x] == 14;
        glyphPixels += glyph;
        EXPECT_EQ(shot.At(x, y) == kYellow, glyph) << "text at " << x << "," << y;
      }
    EXPECT_GT(glyphPixels, 10);
  }

  // Keys other than Esc, with a character or without, leave it up.
  SendKeys(w, "Return Up F1 a");
  ASSERT_FALSE(Finish(kNoEndWindow).has_value()) << "ended before Esc";

  SendKeys(w, "Escape");
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(Stdout(), kPrompt);
  EXPECT_EQ(Stderr(), "");
  EXPECT_EQ(x_->FindWindow(kTitle), 0u) << "the window outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Scales, FinalPictureTest,
                         testing::Values(FinalPictureCase{1, ""}, FinalPictureCase{2, ""},
                                         FinalPictureCase{3, ""}, FinalPictureCase{2, "MIT-SHM"},
                                         FinalPictureCase{2, "RENDER"}),
                         [](const testing::TestParamInfo<FinalPictureCase>& info) {
                           std::string name = "Scale" + std::to_string(info.param.scale);
                           if (*info.param.without) name += "Without";
                           for (const char* c = info.param.without; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// --paper in the window: the run's own paper export, pixel for pixel, the
// animation and the final picture on white.
TEST_F(WindowTest, PaperShowsThePaperPicture) {
  TempDir dir;
  std::string exported = dir.Path("paper.png");
  Start({"--paper", "--scale", "1", "--export", exported});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  const uint32_t paperWhite = 0xFFFFFF, curve = 0x000000, magenta = 0x6F108E;
  // Black before the first picture is shown: the curve is black on white.
  WindowImage running = x_->GrabWhen(
      w, [&](const WindowImage& i) { return i.Count(curve) > 400 && i.Count(paperWhite) > 640 * 480 / 2; });
  EXPECT_GT(running.Count(paperWhite), 640 * 480 / 2) << "the animation on white";
  EXPECT_GT(running.Count(curve), 400) << "the curve in black";
  EXPECT_EQ(running.Count(kBlue), 0);
  SendKeys(w, "x");
  ASSERT_GT(x_->GrabWhen(w, [&](const WindowImage& i) { return i.Count(magenta) > 300; }).Count(magenta), 300);
  PngImage png;
  ASSERT_TRUE(ReadPalettePng(exported, png));
  auto differencesFrom = [&](const WindowImage& shot) {
    if (shot.width != 640 || shot.height != 480) return -1;
    int differences = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        Rgb c = png.palette[png.At(x, y)];
        differences += shot.At(x, y) != (uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
      }
    return differences;
  };
  WindowImage shot = x_->GrabWhen(w, [&](const WindowImage& i) { return differencesFrom(i) == 0; });
  EXPECT_EQ(differencesFrom(shot), 0) << "pixels that differ from the exported paper picture";
  EXPECT_GT(shot.Count(paperWhite), 640 * 480 / 2);
  SendKeys(w, "Escape");
  EXPECT_EQ(Finish(), 0);
}

TEST_F(WindowTest, EscDuringTheAnimationEndsAtOnce) {
  Start({"--scale", "1"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  WaitForAnimation(w);
  SendKeys(w, "Escape");
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(Stdout(), kPrompt);
}

// F1 reaches the program from the window's keyboard (0, then its scan
// code) and toggles the help line: it freezes nothing, as other keys do.
TEST_F(WindowTest, F1ReachesTheProgramAndLeavesTheAnimationRunning) {
  Start({"--scale", "1"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  WaitForAnimation(w);
  SendKeys(w, "F1");
  auto until = test_wait::Clock::now() + kNoEndWindow;
  while (test_wait::Clock::now() < until)
    ASSERT_FALSE(ShowsFinalPicture(x_->Grab(w))) << "F1 froze the animation";
  SendKeys(w, "F1 x");
  EXPECT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
  SendKeys(w, "F1 Escape");
  EXPECT_EQ(Finish(), 0);
}

// A given focus needs no prompt: outside the circle the window shows the
// hyperbola's two branches, the bisector across the screen.
TEST_F(WindowTest, AGivenFocusOutsideTheCircleShowsTheHyperbola) {
  Start({"--scale", "1", "--focus", "1.2,0.3"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  // Both vertices on the axis F1F2, 115 pixels either side of (458, 205.5).
  const double along = std::hypot(276.0, -69.0);
  auto vertex = [&](int side, const WindowImage& i) {
    int x = static_cast<int>(std::lround(458 + side * 115 * 276 / along));
    int y = static_cast<int>(std::lround(205.5 - side * 115 * 69 / along));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (i.At(x + dx, y + dy) == kYellow) return true;
    return false;
  };
  WindowImage shot = x_->GrabWhen(w, [&](const WindowImage& i) { return vertex(1, i) && vertex(-1, i); });
  EXPECT_TRUE(vertex(1, shot) && vertex(-1, shot)) << "the branches' vertices";
  SendKeys(w, "Escape");
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(Stdout(), "") << "no prompt";
}

// Ctrl+Break from the window's keyboard or from the terminal.
class WindowBreakTest : public WindowTest, public testing::WithParamInterface<const char*> {};

TEST_P(WindowBreakTest, WritesCaretCAndEndsWith255) {
  Start({"--scale", "1"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  WaitForAnimation(w);
  std::string how = GetParam();
  if (how == "SIGINT")
    program_->Signal(SIGINT);
  else
    SendKeys(w, how);
  EXPECT_EQ(Finish(), 255);
  EXPECT_EQ(Stdout(), std::string(kPrompt) + "^C\n");
  EXPECT_EQ(x_->FindWindow(kTitle), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowBreakTest, testing::Values("ctrl+c", "ctrl+Pause", "SIGINT"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(WindowTest, TheCloseButtonEndsTheAnimationWithStatusZero) {
  Start({"--scale", "1"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  WaitForAnimation(w);
  x_->RequestClose(w);
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(Stdout(), kPrompt);
}

TEST_F(WindowTest, TheCloseButtonOrSighupEndTheWaitForEsc) {
  Start({"--scale", "1"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  SendKeys(w, "space");
  ASSERT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
  x_->RequestClose(w);
  EXPECT_EQ(Finish(), 0);

  Start({"--scale", "1"});
  w = WaitForWindow();
  ASSERT_NE(w, 0u);
  SendKeys(w, "space");
  ASSERT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
  program_->Signal(SIGHUP);
  EXPECT_EQ(Finish(), 128 + SIGHUP);
}

// The close button on the final picture, once the export is written, is an
// ordinary end: status 0, the file as it was written, and nothing said
// about an export left unwritten.
TEST_F(WindowTest, TheCloseButtonAfterTheExportEndsWithStatusZeroAndKeepsTheFile) {
  TempDir dir;
  struct Case {
    const char* ext;
    std::string magic;
  } cases[] = {{".png", "\x89PNG"}, {".gif", "GIF89a"}, {".webp", "RIFF"}, {".svg", "<?xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const std::string target = dir.Path(std::string("final") + c.ext);
    Start({"--scale", "1", "--export", target});
    unsigned long w = WaitForWindow();
    ASSERT_NE(w, 0u);
    SendKeys(w, "space");
    ASSERT_TRUE(ShowsFinalPicture(x_->GrabWhen(w, ShowsFinalPicture)));
    ASSERT_TRUE(WaitUntil([&] { return !ReadWholeFile(target).empty(); })) << "not exported";
    const std::string written = ReadWholeFile(target);
    EXPECT_EQ(written.substr(0, c.magic.size()), c.magic);
    x_->RequestClose(w);
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Stderr(), "");
    EXPECT_EQ(Stdout(), kPrompt);
    EXPECT_EQ(ReadWholeFile(target), written);
  }
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"final.gif", "final.png", "final.svg", "final.webp"}));
}

// Without --scale the window takes the largest whole factor that fits the
// 1280 x 1024 screen, 2; resized, the picture keeps its aspect, letterboxed.
TEST_F(WindowTest, ScalesByWholeFactorsAndLetterboxesWhenResized) {
  Start({"--pause-ms", "60000"});
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  WindowImage shot = x_->GrabWhen(w, [](const WindowImage& i) { return i.At(200, 200) == kBlue; });
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 960);
  for (int y = 0; y < 960; y += 2)
    for (int x = 0; x < 1280; x += 2) {
      uint32_t p = shot.At(x, y);
      ASSERT_TRUE(shot.At(x + 1, y) == p && shot.At(x, y + 1) == p && shot.At(x + 1, y + 1) == p)
          << "pixel " << x / 2 << "," << y / 2 << " is not one 2 x 2 block";
    }
  EXPECT_EQ(shot.At(640, 480), kRed);
  EXPECT_EQ(shot.At(870, 480), kYellow);

  x_->Resize(w, 1000, 600);
  // 600 / 480 leaves room for factor 1 only: 640 x 480 in the middle.
  shot = x_->GrabWhen(w, [](const WindowImage& i) { return i.width == 1000 && i.At(10, 10) == kBlack; });
  ASSERT_EQ(shot.width, 1000);
  ASSERT_EQ(shot.height, 600);
  EXPECT_EQ(shot.At(179, 300), kBlack);
  EXPECT_EQ(shot.At(180 + 100, 60 + 100), kBlue);
  EXPECT_EQ(shot.At(180 + 320, 60 + 240), kRed);
  EXPECT_EQ(shot.At(180 + 435, 60 + 240), kYellow);
  EXPECT_EQ(shot.At(180 + 550, 60 + 240), kWhite);
  EXPECT_EQ(shot.At(820, 300), kBlack);

  // Smaller than the picture: shrunk whole, every other pixel at 320 x 240.
  x_->Resize(w, 320, 240);
  shot = x_->GrabWhen(w, [](const WindowImage& i) { return i.width == 320 && i.At(10, 10) == kBlue; });
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 240);
  EXPECT_EQ(shot.At(160, 120), kRed);
  EXPECT_EQ(shot.At(275, 120), kWhite);
  EXPECT_EQ(shot.At(100, 60), kBlue);

  // And back at a whole factor, in blocks again.
  x_->Resize(w, 1280, 960);
  shot = x_->GrabWhen(w, [](const WindowImage& i) { return i.width == 1280 && i.At(640, 480) == kRed; });
  ASSERT_EQ(shot.width, 1280);
  WindowImage picture = Unscaled(shot, 2);
  EXPECT_EQ(picture.At(435, 240), kYellow);
  EXPECT_EQ(picture.At(550, 240), kWhite);
  EXPECT_EQ(picture.At(100, 100), kBlue);
}

// The console beside the window: the prompt and the number on a terminal
// (a tmux pane), the keys from the window.
class TerminalTest : public WindowTest {
 protected:
  // Runs the program in an 80 x 24 pane of its own and types the number
  // there. The pane's command stays after the program, so that its screen
  // can be read.
  void StartInTerminal() {
    std::string command = "DISPLAY=" + x_->display() + " " + ELLIPSE_PROGRAM +
                          " --scale 1; echo STATUS=$?; exec tail -f /dev/null";
    pane_ = std::make_unique<TmuxPane>(command, XSession::NoDisplay());
    // Typed once the prompt is up and the console reads key by key.
    ASSERT_TRUE(pane_->WaitFor("Enter the abscissa")) << pane_->Screen();
    ASSERT_TRUE(pane_->WaitForKeyByKeyInput());
    pane_->Type("0.5");
    pane_->Keys("Enter");
  }

  // The pane's text with its colours (as escape sequences), once the
  // program has ended.
  std::string ScreenAtEnd() {
    EXPECT_TRUE(pane_->WaitFor("STATUS=")) << pane_->Screen();
    std::string screen = pane_->ColouredScreen();
    while (!screen.empty() && (screen.back() == '\n' || screen.back() == ' ')) screen.pop_back();
    return screen;
  }

  std::unique_ptr<TmuxPane> pane_;
};

TEST_F(TerminalTest, PromptOnTheTerminalKeysFromTheWindowScreenLeftEmpty) {
  StartInTerminal();
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  std::string during = pane_->Screen();
  EXPECT_EQ(during.substr(0, during.find_last_not_of("\n ") + 1), std::string(kPrompt) + "0.5");
  SendKeys(w, "space");
  SendKeys(w, "Escape");
  // Cleared, in the terminal's own colours: only the shell's line is left.
  EXPECT_EQ(ScreenAtEnd(), "STATUS=0");
}

TEST_F(TerminalTest, CtrlCInTheWindowLeavesCaretCReadableInPlainColours) {
  StartInTerminal();
  unsigned long w = WaitForWindow();
  ASSERT_NE(w, 0u);
  SendKeys(w, "ctrl+c");
  std::string screen = ScreenAtEnd();
  EXPECT_NE(screen.find("0.5\n^C\n"), std::string::npos) << screen;
  // The colours were reset before the shell wrote its line.
  std::string last = screen.substr(screen.rfind('\n') + 1);
  EXPECT_TRUE(last == "STATUS=255" || last == "\x1b[39m\x1b[49mSTATUS=255") << last;
}

TEST(WindowlessRun, WithoutADisplayTheFirstGraphicsCallFails) {
  ChildSetup setup;
  setup.inputBytes = "0.5\n";
  setup.environment = XSession::NoDisplay();
  ChildResult result = RunChild(setup);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.ShellStatus(), 1);
  EXPECT_EQ(result.out,
            std::string(kPrompt) + "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(result.err, "ellipse-envelope: no display found (--headless runs without one)\n");
}

}  // namespace
