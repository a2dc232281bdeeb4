// Exploring in the real window: keys and a drag through the X server's test
// extension (xdotool), the window's pixels and title looked at through X.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/options.h"
#include "geometry/geometry.h"
#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/test_support.h"
#include "support/x_session.h"

namespace {

// How long a paused picture is watched for a change that must not come.
constexpr std::chrono::milliseconds kStillWatch{500};

constexpr uint32_t kBlue = 0x0000AA, kYellow = 0xFFFF55, kWhite = 0xFFFFFF, kMagenta = 0xFF55FF,
                   kLightGreen = 0x55FF55, kLightRed = 0xFF5555, kDarkGrey = 0x555555;

// Where the picture puts F2 and the ellipse's two ends on the axis for c.
struct Expected {
  int f2x;
  int leftEnd, rightEnd;
};

Expected For(Extended c) {
  int16_t sx = 0, sy = 0;
  MapToScreen(StoredReal(c), 0.0L, sx, sy);
  int centre = (320 + sx) / 2;
  return {sx, centre - 115, centre + 115};
}

// The picture shows the ellipse and F2 of `e` (the construction can hide
// an end for a frame, so callers wait for it).
bool Shows(const WindowImage& i, const Expected& e) {
  return i.At(e.f2x, 240) == kYellow && i.At(e.leftEnd, 240) == kYellow &&
         i.At(e.rightEnd, 240) == kYellow;
}

class ExploreWindow : public testing::Test {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XSession>();
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
  }

  void Start(int scale, const std::vector<std::string>& more = {}) {
    ChildSetup setup;
    setup.arguments = {"--explore", "--scale", std::to_string(scale)};
    setup.arguments.insert(setup.arguments.end(), more.begin(), more.end());
    setup.inputBytes = "0.5\n";
    setup.environment = x_->ChildEnvironment();
    program_ = std::make_unique<Child>(setup);
    w_ = x_->WaitForWindow("ellipse-envelope - F2 = (0.50, 0.00) ellipse");
    ASSERT_NE(w_, 0u) << "no window titled with F2 appeared";
  }

  void Keys(const std::string& keys) { ASSERT_EQ(x_->SendKeys(w_, keys), ""); }
  bool TitleBecomes(const std::string& title) {
    return WaitUntil([&] { return x_->Title(w_) == "ellipse-envelope - " + title; });
  }
  // Grabs until two grabs a few frames apart are the same picture.
  WindowImage Still() {
    WindowImage last = x_->Grab(w_), now;
    WaitUntil([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      now = x_->Grab(w_);
      bool same = now.pixels == last.pixels;
      last = now;
      return same;
    });
    return now;
  }
  void EndWithEsc() {
    Keys("x");
    EXPECT_GT(CountMagentaish(x_->GrabWhen(w_, [](const WindowImage& i) {
                return CountMagentaish(i) > 0;
              })), 0) << "the final picture";
    Keys("Escape");
    EXPECT_EQ(program_->Wait(), 0);
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<Child> program_;  // ends before the X server
  unsigned long w_ = 0;
};

TEST_F(ExploreWindow, ArrowsAndADragMoveTheFocusAndTheEllipse) {
  ASSERT_NO_FATAL_FAILURE(Start(1));
  const Expected start = For(0.5L);
  EXPECT_TRUE(Shows(x_->GrabWhen(w_, [&](const WindowImage& i) { return Shows(i, start); }), start));

  Keys("Right Right Right Right Right Right Right Right Right Right");
  ASSERT_TRUE(TitleBecomes("F2 = (0.60, 0.00) ellipse")) << x_->Title(w_);
  const Expected moved = For(0.6L);
  WindowImage shot = x_->GrabWhen(w_, [&](const WindowImage& i) { return Shows(i, moved); });
  EXPECT_TRUE(Shows(shot, moved)) << "F2 at " << moved.f2x << ", the ellipse's ends at "
                                  << moved.leftEnd << " and " << moved.rightEnd;
  EXPECT_EQ(shot.At(start.f2x, 240), kBlue) << "the old F2 is gone (inside the new ellipse)";
  EXPECT_NE(shot.At(start.leftEnd, 240), kYellow) << "the old ellipse is gone";

  Keys("shift+Left");
  ASSERT_TRUE(TitleBecomes("F2 = (0.50, 0.00) ellipse")) << x_->Title(w_);

  // F2 follows the pointer in the plane: ((500 - 320) / 230, (240 - 100) / 230),
  // and the ellipse tilts along F1F2: about (410, 170), its minor semi-axis
  // 115 * sqrt(1 - |F2|^2) = 15 pixels across F1F2.
  ASSERT_EQ(x_->Drag(w_, 400, 300, 500, 100), "");
  ASSERT_TRUE(TitleBecomes("F2 = (0.783, 0.609) ellipse")) << x_->Title(w_);
  const double length = std::hypot(180.0, 140.0);
  const int vertexX = static_cast<int>(std::lround(410 + 15 * 140 / length));
  const int vertexY = static_cast<int>(std::lround(170 + 15 * 180 / length));
  auto tilted = [&](const WindowImage& i) {
    bool vertex = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) vertex |= i.At(vertexX + dx, vertexY + dy) == kYellow;
    return vertex && i.At(start.f2x, 240) != kYellow;
  };
  EXPECT_TRUE(tilted(x_->GrabWhen(w_, tilted))) << "the tilted ellipse's co-vertex near " << vertexX
                                                << "," << vertexY;
  Keys("Home");
  ASSERT_TRUE(TitleBecomes("F2 = (0.50, 0.00) ellipse")) << "Home: " << x_->Title(w_);
  EndWithEsc();
}

// After a drag F2's dot is on the pointer's pixel, the one yellow pixel
// round it, wherever it ends: next to F1 (whose dot stays), on either side
// of it, inside and outside the director circle. The title keeps the
// pointer's place over 230.
TEST_F(ExploreWindow, ADragPutsF2OnThePointersPixel) {
  constexpr uint32_t kRed = 0xAA0000;
  ASSERT_NO_FATAL_FAILURE(Start(1));
  Keys("space");
  struct Case {
    int x, y;
  } cases[] = {{321, 239}, {319, 241}, {401, 333}, {228, 100}, {437, 191}, {600, 60}, {10, 470}};
  // Every drag from one point, where the pointer never is before it (a
  // move to where it is already would wait for ever).
  constexpr int kFromX = 300, kFromY = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    auto yellowAround = [&](const WindowImage& i) {
      int yellow = 0;
      for (int y = c.y - 2; y <= c.y + 2; ++y)
        for (int x = c.x - 2; x <= c.x + 2; ++x)
          if (x >= 0 && y >= 0 && x < 640 && y < 480) yellow += i.At(x, y) == kYellow;
      return yellow;
    };
    // The pictures of the drag's way pass by first: the last one is awaited.
    auto onPointer = [&](const WindowImage& i) {
      return i.At(c.x, c.y) == kYellow && yellowAround(i) == 1 && i.At(320, 240) == kRed;
    };
    ASSERT_EQ(x_->Drag(w_, kFromX, kFromY, c.x, c.y), "");
    WindowImage shot = x_->GrabWhen(w_, onPointer, std::chrono::milliseconds(5000));
    EXPECT_EQ(shot.At(c.x, c.y), kYellow) << "F2 is not on the pointer's pixel";
    EXPECT_EQ(yellowAround(shot), 1) << "F2's dot and no other";
    EXPECT_EQ(shot.At(320, 240), kRed) << "F1's dot";
  }
  ASSERT_EQ(x_->Drag(w_, kFromX, kFromY, 321, 239), "");
  EXPECT_TRUE(TitleBecomes("F2 = (0.004, 0.004) ellipse")) << x_->Title(w_);
  EndWithEsc();
}

// At scale 2 the pointer's window pixels are halved into picture pixels.
TEST_F(ExploreWindow, ADragAtScaleTwoFollowsThePicturesPixels) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  // Under way: the ellipse is drawn from the second frame on.
  x_->GrabWhen(w_, [](const WindowImage& i) { return i.Count(kYellow) > 4 * 400; });
  ASSERT_EQ(x_->Drag(w_, 800, 600, 2 * 228, 2 * 100), "");
  // ((228 - 320) / 230, (240 - 100) / 230)
  ASSERT_TRUE(TitleBecomes("F2 = (-0.40, 0.609) ellipse")) << x_->Title(w_);
  EndWithEsc();
}

// A window resized wider than the picture's 4:3 holds it at a whole scale
// (or, with --fit, filling its height) with bars on both sides: a drag's c
// comes from the pointer's column in the picture, wherever the picture
// sits in the window and however large it is.
struct Letterbox {
  int width, height;  // the window, resized
  bool fit;
  double scale;
  int left, top;  // where the picture then sits
  // The window's column or row in the middle of picture pixel `p`.
  int X(int p) const { return left + static_cast<int>((p + 0.5) * scale); }
  int Y(int p) const { return top + static_cast<int>((p + 0.5) * scale); }
};

class LetterboxedExplore : public ExploreWindow, public testing::WithParamInterface<Letterbox> {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XSession>(1920, 1080);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start or cannot be reached (scripts/test.sh installs it)";
  }
};

TEST_P(LetterboxedExplore, ADragFollowsThePicturesPixels) {
  const Letterbox& box = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(1, box.fit ? std::vector<std::string>{"--fit"} : std::vector<std::string>{}));
  x_->Move(w_, 0, 0);  // wholly on the screen, to be grabbed whole
  x_->Resize(w_, box.width, box.height);
  // Placed: black bars left and right, the picture's blue beside them.
  auto placed = [&](const WindowImage& i) {
    return i.width == box.width && i.height == box.height && i.At(box.left - 1, box.Y(50)) == 0 &&
           i.At(box.left, box.Y(50)) == kBlue && i.At(box.X(50), box.Y(50)) == kBlue;
  };
  ASSERT_TRUE(placed(x_->GrabWhen(w_, placed))) << "the picture at scale " << box.scale << " from "
                                                << box.left << "," << box.top;
  // Picture column 500: (500 - 320) / 230.
  ASSERT_EQ(x_->Drag(w_, box.X(400), box.Y(300), box.X(500), box.Y(100)), "");
  ASSERT_TRUE(TitleBecomes("F2 = (0.783, 0.609) ellipse")) << x_->Title(w_);
  // Picture column 228, in the other half: (228 - 320) / 230.
  ASSERT_EQ(x_->Drag(w_, box.X(300), box.Y(100), box.X(228), box.Y(100)), "");
  ASSERT_TRUE(TitleBecomes("F2 = (-0.40, 0.609) ellipse")) << x_->Title(w_);
  EndWithEsc();
}

INSTANTIATE_TEST_SUITE_P(Windows, LetterboxedExplore,
                         testing::Values(Letterbox{1000, 600, false, 1, 180, 60},
                                         Letterbox{1900, 1000, false, 2, 310, 20},
                                         Letterbox{1000, 600, true, 1.25, 100, 0}),
                         [](const testing::TestParamInfo<Letterbox>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height) +
                                  (info.param.fit ? "Filled" : "");
                         });

TEST_F(ExploreWindow, SpaceHoldsTheFrameDotStepsAndSpaceGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Start(1));
  const Expected start = For(0.5L);
  x_->GrabWhen(w_, [&](const WindowImage& i) { return Shows(i, start); });
  Keys("space");
  WindowImage held = Still();
  // Held while shown: the frame's white construction is on the picture
  // beside the director circle's 1,400 or so white pixels.
  EXPECT_GT(held.Count(kWhite), 1800);
  // Watched for fifty frames' time (a frame takes 10 ms).
  auto until = test_wait::Clock::now() + kStillWatch;
  while (test_wait::Clock::now() < until)
    ASSERT_EQ(x_->Grab(w_).pixels, held.pixels) << "the paused picture changed";

  Keys("period");
  WindowImage stepped = Still();
  EXPECT_NE(stepped.pixels, held.pixels) << "one frame on";
  EXPECT_GT(stepped.Count(kWhite), 1800) << "and held again";

  Keys("space");
  EXPECT_NE(x_->GrabWhen(w_, [&](const WindowImage& i) { return i.pixels != stepped.pixels; })
                .pixels, stepped.pixels) << "running again";
  EndWithEsc();
}

// Q shows the proof's marks in the picture and takes them away again; C
// clears the trace while it stays on; paused, a drag along the director
// circle moves P, which the frame's construction follows.
TEST_F(ExploreWindow, QShowsTheProofCClearsTheTraceAndADragMovesP) {
  ASSERT_NO_FATAL_FAILURE(Start(1, {"--trace"}));
  const Expected start = For(0.5L);
  x_->GrabWhen(w_, [&](const WindowImage& i) { return Shows(i, start) && i.Count(kDarkGrey) > 500; });
  Keys("q");
  auto marked = [](const WindowImage& i) { return i.Count(kLightGreen) > 20 && i.Count(kLightRed) > 20; };
  EXPECT_TRUE(marked(x_->GrabWhen(w_, marked))) << "Q: F1Q light green, QF2 and QP light red";
  Keys("q");
  auto unmarked = [](const WindowImage& i) { return i.Count(kLightGreen) == 0 && i.Count(kLightRed) == 0; };
  EXPECT_TRUE(unmarked(x_->GrabWhen(w_, unmarked))) << "Q again: gone";

  Keys("space");
  Still();
  Keys("c");
  // The held frame's chord may lie over an end of the ellipse: the ellipse
  // is looked for as a whole.
  auto cleared = [&](const WindowImage& i) { return i.Count(kDarkGrey) == 0 && i.Count(kYellow) > 400; };
  EXPECT_TRUE(cleared(x_->GrabWhen(w_, cleared))) << "C: no grey, the ellipse kept";

  // Held, P dragged to the top of the circle: the frame's chord is then
  // the bisector of (0, 1) and F2, which passes through (0.25, 0.5) ...
  ASSERT_EQ(x_->Drag(w_, 320 + 150, 240 - 175, 320, 11), "");
  auto atTop = [](const WindowImage& i) {
    // ... and its ends (0.966, 0.259) and (-0.766, -0.643) on the circle.
    return i.At(320 + 222, 240 - 59) == kWhite || i.At(320 + 222, 240 - 60) == kWhite;
  };
  EXPECT_TRUE(atTop(x_->GrabWhen(w_, atTop))) << "the chord for P at the top";
  EXPECT_EQ(x_->Title(w_), "ellipse-envelope - F2 = (0.50, 0.00) ellipse") << "F2 stayed";
  Keys("space");
  EndWithEsc();
}

// Exploring on paper: the trace, the proof and the help over the picture
// in the paper's colours, nothing left of the screen's.
TEST_F(ExploreWindow, OnPaperTheTraceTheProofAndTheHelpAreInk) {
  ASSERT_NO_FATAL_FAILURE(Start(1, {"--paper", "--trace"}));
  const uint32_t paper = 0xFFFFFF, curve = 0x000000, trace = 0x757575, proofGreen = 0x06793F,
                 proofRed = 0xA64704, box = 0x0F142C, magenta = 0x6F108E;
  auto inks = [&](const WindowImage& i) {
    return i.Count(paper) > 100000 && i.Count(curve) > 400 && i.Count(trace) > 500;
  };
  EXPECT_TRUE(inks(x_->GrabWhen(w_, inks))) << "the traced animation on white";
  Keys("q h");
  auto marked = [&](const WindowImage& i) {
    return i.Count(proofGreen) > 20 && i.Count(proofRed) > 20 && i.Count(box) > 640 * 10;
  };
  WindowImage shot = x_->GrabWhen(w_, marked);
  EXPECT_TRUE(marked(shot)) << "the proof in its inks, the help's band in the darkest";
  int others = 0;
  for (uint32_t pixel : shot.pixels) {
    bool found = false;
    for (int i = 0; i < 16 && !found; ++i)
      found = pixel == (uint32_t{kPaperPalette[i].r} << 16 | uint32_t{kPaperPalette[i].g} << 8 | kPaperPalette[i].b);
    others += !found;
  }
  EXPECT_EQ(others, 0) << "pixels in none of the paper's colours";
  Keys("x");
  EXPECT_GT(x_->GrabWhen(w_, [&](const WindowImage& i) { return i.Count(magenta) > 300; }).Count(magenta), 300)
      << "the final picture";
  Keys("Escape");
  EXPECT_EQ(program_->Wait(), 0);
}

// L in the window: the director line and its parabola, F2 = (0.5, 0) with
// its vertex at (0.5, -0.5); held, a drag along the line moves P under the
// pointer, to below F2, where the bisector is the tangent at the vertex;
// L again: the circle and the ellipse.
TEST_F(ExploreWindow, LSwitchesToTheLineWhereADragMovesP) {
  ASSERT_NO_FATAL_FAILURE(Start(1));
  Keys("l");
  ASSERT_TRUE(TitleBecomes("F2 = (0.50, 0.00) parabola")) << x_->Title(w_);
  auto parabola = [](const WindowImage& i) {
    return i.At(435, 355) == kYellow && i.At(10, 470) == kWhite && i.At(630, 470) == kWhite &&
           i.At(320, 10) != kWhite && i.At(550, 240) != kWhite;
  };
  EXPECT_TRUE(parabola(x_->GrabWhen(w_, parabola))) << "the line, the vertex, no circle";
  Keys("space");
  Still();
  ASSERT_EQ(x_->Drag(w_, 100, 470, 435, 468), "");
  auto tangentAtVertex = [](const WindowImage& i) {
    auto white = [&](int x) { return i.At(x, 354) == kWhite || i.At(x, 355) == kWhite || i.At(x, 356) == kWhite; };
    return white(60) && white(600);
  };
  EXPECT_TRUE(tangentAtVertex(x_->GrabWhen(w_, tangentAtVertex))) << "the chord for P under F2";
  Keys("space l");
  ASSERT_TRUE(TitleBecomes("F2 = (0.50, 0.00) ellipse")) << x_->Title(w_);
  const Expected start = For(0.5L);
  EXPECT_TRUE(Shows(x_->GrabWhen(w_, [&](const WindowImage& i) { return Shows(i, start); }), start));
  EndWithEsc();
}

// --frames scripts the key that freezes the animation, whatever the mode:
// exploring too, where the final picture is exported and the run then
// waits for Esc.
TEST_F(ExploreWindow, TheScriptedKeyFreezesTheAnimation) {
  TempDir folder;
  const std::string path = folder.Path("ef.png");
  ASSERT_NO_FATAL_FAILURE(Start(1, {"--frames", "100", "--export", path}));
  EXPECT_GT(CountMagentaish(x_->GrabWhen(w_, [](const WindowImage& i) {
              return CountMagentaish(i) > 0;
            })), 0) << "the final picture";
  EXPECT_TRUE(WaitUntil([&] { return !ReadWholeFile(path).empty(); })) << "the export written";
  Keys("Escape");
  EXPECT_EQ(program_->Wait(), 0);
  PngImage image;
  ASSERT_TRUE(ReadPalettePng(path, image));
  int magenta = 0;
  for (uint8_t index : image.indexes) magenta += index == 13;
  EXPECT_GT(magenta, 100);
}

// The pace changed while exploring is the exported animation's pace: the
// GIF's delays follow the pause shown (10 ms, clamped to the GIF's 2
// hundredths, then doubled three times to 80 ms).
TEST_F(ExploreWindow, AnExportKeepsThePaceShown) {
  TempDir folder;
  const std::string path = folder.Path("pace.gif");
  ASSERT_NO_FATAL_FAILURE(Start(1, {"--export", path}));
  const Expected start = For(0.5L);
  x_->GrabWhen(w_, [&](const WindowImage& i) { return Shows(i, start); });
  Keys("minus minus minus");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EndWithEsc();
  Gif gif;
  ASSERT_TRUE(ReadGif(path, gif));
  ASSERT_GT(gif.images.size(), 10u);
  EXPECT_EQ(gif.images.front().delay, 2);
  EXPECT_EQ(gif.images[gif.images.size() - 2].delay, 8) << "the last frame before the final picture";
}

TEST(ExploreOptions, RefusedWithHeadless) {
  ChildResult run = RunEllipse({"--headless", "--explore"}, "0.5\n");
  EXPECT_EQ(run.status, kUsageStatus);
  EXPECT_EQ(run.out, "") << "refused before the prompt";
  EXPECT_NE(run.err.find("--explore"), std::string::npos) << run.err;
}

}  // namespace
