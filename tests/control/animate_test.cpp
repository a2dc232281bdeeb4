#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "display/console.h"
#include "display/surface/raster.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr Extended kFinalOffset = 1.2566370614359172L;  // 0.4 pi
constexpr int kSpace = ' ';
constexpr int kEsc = 27;

// Keeps a copy of the surface at every pause.
class PacedFrameGrabber : public SurfaceRecorder {
 public:
  // The frames' pause is 5000 units of the console's delay, `pauseMs` here.
  explicit PacedFrameGrabber(std::vector<std::unique_ptr<Raster>>& frames, double pauseMs = 1.0)
      : frames_(frames), pauseMs_(pauseMs) {}
  void OnDelay(const Raster& raster, const FrameChanges&, double milliseconds) override {
    EXPECT_DOUBLE_EQ(milliseconds, pauseMs_);
    frames_.push_back(std::make_unique<Raster>(raster));
  }
  bool OnFinal(const Raster&, const FrameChanges&, std::string&) override { return true; }

 private:
  std::vector<std::unique_ptr<Raster>>& frames_;
  double pauseMs_;
};

TEST(Animate, KeyDuringTheFirstPauseFreezesAtTheFirstStep) {
  for (int arrival : {0, 1}) {  // waiting from the start, or pressed during the pause
    SCOPED_TRACE(arrival);
    MemoryDriver& backend = OpenScene(0.5L);
    ScriptKey(arrival, kSpace);
    Animate();
    EXPECT_EQ(backend.DelaysSeen(), 1);
    EXPECT_EQ(state.angle.Bits(), StoredReal(0.01L).Bits());
    ASSERT_TRUE(KeyPressed()) << "the key that ended the loop stays waiting";
    EXPECT_EQ(ReadKey(), kSpace);
    // The red construction at 0.01 ends where the construction puts them.
    const Raster& picture = CurrentRaster();
    EXPECT_EQ(picture.pixels[85][489], 4);
    EXPECT_EQ(picture.pixels[388][495], 4);
  }
}

// The whole final picture after one frame, built from its parts: the frame
// (white construction shown, wiped, figures redrawn), then the constructions
// at 0.01 and 0.01 +- 0.4 pi, the auxiliary circle, the ellipse and the texts;
// the director circle is not drawn again.
TEST(Animate, FinalPictureAfterOneFrame) {
  OpenScene(0.5L);
  ScriptKey(1, kSpace);
  Animate();
  static Raster animated;
  std::memcpy(&animated, &CurrentRaster(), sizeof animated);

  OpenScene(0.5L);
  ProgramState& s = state;
  DrawConstruction(0.0L, 15);
  DrawConstruction(0.0L, 0);
  SetColor(14);
  Ellipse(s.centreX, s.centreY, 0, 360, 115, 98);
  SetColor(15);
  Circle(320, 240, 230);
  SetColor(2);
  Circle(377, 240, 114);
  StoredReal t = 0.01L;
  DrawConstruction(t, 4);
  DrawConstruction(t + kFinalOffset, 13);
  DrawConstruction(t - kFinalOffset, 9);
  SetColor(2);
  Circle(377, 240, 114);
  SetColor(14);
  Ellipse(377, 240, 0, 360, 115, 98);
  OutTextXY(0, 0, "esc");
  OutTextXY(315, 245, "F1");
  OutTextXY(430, 245, "F2");
  EXPECT_EQ(CountDifferences(animated, CurrentRaster()), 0);
}

TEST(Animate, FirstFrameIsDrawnOverTheStaticSceneOnly) {
  std::vector<std::unique_ptr<Raster>> frames;
  OpenScene(0.5L);
  SetDelayLength(1);
  AddSurfaceRecorder(std::make_unique<PacedFrameGrabber>(frames));
  ScriptKey(2, kSpace);
  Animate();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(CountColour(*frames[0], 14), 1) << "only the focus pixel is yellow";
  EXPECT_EQ(CountColour(*frames[0], 2), 0);
  EXPECT_GT(CountColour(*frames[1], 14), 400) << "the ellipse appears after the first wipe";
  EXPECT_GT(CountColour(*frames[1], 2), 400);
  EXPECT_GT(CountColour(*frames[0], 15), CountColour(*frames[1], 15) / 4);
}

// The frame as first told, worked out here from the formulas alone on a
// raster of the test's own: the construction placed step by step, drawn,
// shown, drawn again in colour 0, then the ellipse and both circles drawn
// again. Animate reaches the same picture by other means (the figures put
// back from the figure layer); each of its frames must be this one's.
struct ReferenceScene {
  StoredReal f2x, angle = 0.0L;
  int16_t f1sx = 0, f1sy = 0, f2sx = 0, f2sy = 0, centreX = 0, centreY = 0, halfHeight = 0;
};

void PlotReferenceConstruction(Raster& raster, const ReferenceScene& scene, uint8_t colour) {
  const StoredReal t = scene.angle, f2x = scene.f2x, f2y = 0.0L;
  const StoredReal cosT = Cos(t), sinT = Sin(t);
  const StoredReal midX = (f2x + cosT) / 2.0L, midY = (f2y + sinT) / 2.0L;
  const StoredReal dirX = f2x - cosT, dirY = f2y - sinT;
  StoredReal lineC = dirX * midX + dirY * midY;
  StoredReal x1, y1, x2, y2;
  IntersectUnitCircle(dirX, dirY, lineC, x1, y1, x2, y2);
  int16_t ax, ay, bx, by, fx, fy;
  MapToScreen(x1, y1, ax, ay);
  MapToScreen(x2, y2, bx, by);
  lineC = -dirY * midX + dirX * midY;
  const StoredReal minusDirY = -dirY;
  IntersectUnitCircle(minusDirY, dirX, lineC, x1, y1, x2, y2);
  const bool firstIsP = Abs(cosT - x1) < 0.001L && Abs(sinT - y1) < 0.001L;
  MapToScreen(firstIsP ? x2 : x1, firstIsP ? y2 : y1, fx, fy);
  PlotLine(raster, ax, ay, bx, by, colour);
  PlotLine(raster, ax, ay, fx, fy, colour);
  PlotLine(raster, bx, by, fx, fy, colour);
}

TEST(Animate, EveryFrameIsThePlainLoopsFrame) {
  // Entries whose far points run off the screen (-0.999), whose ellipse
  // shrinks onto the axis (0.99997) and whose figures sit near the foci.
  for (Extended entry : {0.5L, -0.7L, 0.93L, 0.99997L, -0.999L, 0.0L}) {
    SCOPED_TRACE(static_cast<double>(entry));
    constexpr int kFrames = 700;
    std::vector<std::unique_ptr<Raster>> frames;
    OpenScene(entry);
    AddSurfaceRecorder(std::make_unique<PacedFrameGrabber>(frames, 0.0));
    ScriptKey(kFrames, kSpace);
    Animate();
    ClearSurfaceRecorders();
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));

    ReferenceScene scene;
    scene.f2x = entry;
    MapToScreen(0.0L, 0.0L, scene.f1sx, scene.f1sy);
    MapToScreen(scene.f2x, 0.0L, scene.f2sx, scene.f2sy);
    scene.centreX = static_cast<int16_t>(static_cast<int16_t>(scene.f1sx + scene.f2sx) / 2);
    scene.centreY = static_cast<int16_t>(static_cast<int16_t>(scene.f1sy + scene.f2sy) / 2);
    scene.halfHeight =
        static_cast<int16_t>(Trunc(Sqrt(1.0L - scene.f2x * scene.f2x) * 114.0L));
    static Raster picture;
    FillRaster(picture, 0);
    PlotCircle(picture, scene.f1sx, scene.f1sy, 230, kWhite);
    PlotPixel(picture, scene.f1sx, scene.f1sy, kRed);
    PlotPixel(picture, scene.f2sx, scene.f2sy, kYellow);
    const StoredReal step = 0.01L;
    for (int frame = 0; frame < kFrames; ++frame) {
      PlotReferenceConstruction(picture, scene, kWhite);
      ASSERT_EQ(CountDifferences(*frames[frame], picture), 0) << "frame " << frame;
      PlotReferenceConstruction(picture, scene, kBlack);
      PlotEllipse(picture, scene.centreX, scene.centreY, 0, 360, 115, scene.halfHeight, kYellow);
      PlotCircle(picture, scene.f1sx, scene.f1sy, 230, kWhite);
      PlotCircle(picture, scene.centreX, scene.centreY, 114, kGreen);
      scene.angle = scene.angle + step;  // 700 frames stay below 20 pi
    }
  }
}

// Ten turns of P: 62.83 is still below 20 pi, 62.84 is past it and the
// angle starts again at exactly 0.
TEST(Animate, AngleWrapsToZeroAfterTenTurns) {
  MemoryDriver& before = OpenScene(0.5L);
  ScriptKey(6283, kSpace);
  Animate();
  EXPECT_EQ(before.DelaysSeen(), 6283);
  EXPECT_NEAR(state.angle, 62.83L, 1e-7);

  MemoryDriver& after = OpenScene(0.5L);
  ScriptKey(6284, kSpace);
  Animate();
  EXPECT_EQ(after.DelaysSeen(), 6284);
  EXPECT_EQ(state.angle.Bits(), 0u);
}

// Whether the label `text` is on the picture at (x, y): every pixel of its
// glyphs is yellow (a figure crossing the place cannot colour them all).
bool LabelDrawn(const Raster& picture, int x, int y, const std::string& text) {
  static Raster mask;
  std::memset(mask.pixels, 0, sizeof mask.pixels);
  PlotText(mask, x, y, text, 1);
  for (int row = 0; row < kScreenHeight; ++row)
    for (int column = 0; column < kScreenWidth; ++column)
      if (mask.pixels[row][column] && picture.pixels[row][column] != 14) return false;
  return true;
}

TEST(Animate, FocusLabelsOnlyForFociWellInside) {
  struct Case {
    Extended f2x;
    bool drawn;
    int f2LabelX;
  } cases[] = {
      {0.5L, true, 430},  {-0.5L, true, 200},  {0.07L, true, 0},   // 0.07 is stored a bit above
      {0.05L, false, 0},  {0.95L, false, 0},   {0.93L, false, 0},  // 0.93 too
      {-0.07L, true, 0},  {-0.93L, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.f2x));
    OpenScene(c.f2x);
    ScriptKey(3, kSpace);
    Animate();
    const Raster& picture = CurrentRaster();
    int labelX = state.f2sx - 5;
    if (c.f2LabelX) {
      EXPECT_EQ(labelX, c.f2LabelX);
    }
    EXPECT_EQ(LabelDrawn(picture, 315, 245, "F1"), c.drawn);
    EXPECT_EQ(LabelDrawn(picture, labelX, 245, "F2"), c.drawn);
    EXPECT_TRUE(LabelDrawn(picture, 0, 0, "esc"));
  }
}

// F1 toggles the help line over the picture; it is no key that freezes
// the animation. The picture is the same as without it.
TEST(Animate, F1TogglesTheHelpLineAndFreezesNothing) {
  OpenScene(0.5L);
  ScriptKey(8, kSpace);
  Animate();
  static Raster without;
  std::memcpy(&without, &CurrentRaster(), sizeof without);

  MemoryDriver& backend = OpenScene(0.5L);
  ScriptScanKey(3, ScanOf("F1"));
  ScriptKey(8, kSpace);
  Animate();
  EXPECT_EQ(backend.DelaysSeen(), 8);
  EXPECT_EQ(backend.Help(), "S: save the picture   Esc: end   F1: hide this help") << "the final picture's keys";
  EXPECT_EQ(CountDifferences(without, CurrentRaster()), 0);
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), kSpace);
  if (modes.help) ToggleHelp();
  EXPECT_EQ(backend.Help(), "");
}

// The whole program with the typed number on standard input and scripted
// keys; exits with 0 when it ended normally, closed the surface, had seen
// `expectedDelays` frames on the script's clock and left `expectedHelp` shown.
void RunWholeProgram(const std::vector<std::pair<int, int>>& keys, int expectedDelays,
                     const std::string& expectedHelp = "") {
  int typed[2];
  if (pipe(typed) != 0) std::abort();
  if (write(typed[1], "0.5\n", 4) != 4) std::abort();
  close(typed[1]);
  dup2(typed[0], STDIN_FILENO);
  close(typed[0]);
  MemoryDriver& backend = OpenMemorySurface();
  CloseGraph();
  for (const auto& [frame, key] : keys) {
    if (key < 0)
      ScriptScanKey(frame, -key);  // a key without a character, by its scan code
    else
      ScriptKey(frame, key);
  }
  int status = RunProgram();
  bool closed = !backend.IsOpen();
  std::exit(status == 0 && closed && InputFrames() == expectedDelays &&
                    backend.Help() == expectedHelp
                ? 0
                : 1);
}

// Esc that ended the animation is read by the wait for Esc at once, so the
// program ends without waiting for anything else; another key leaves the
// final picture up until an Esc comes.
TEST(AnimateDeathTest, EscThatEndsTheAnimationEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWholeProgram({{3, kEsc}, {50, kSpace}, {90, kEsc}}, 3),
              testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RunWholeProgram({{3, 'x'}, {50, kSpace}, {90, kEsc}}, 90),
              testing::ExitedWithCode(0), "");
  // F1 in the final wait shows the help; its two bytes are no Esc.
  EXPECT_EXIT(RunWholeProgram({{3, 'x'}, {50, -ScanOf("F1")}, {90, kEsc}}, 90,
                              "S: save the picture   Esc: end   F1: hide this help"),
              testing::ExitedWithCode(0), "");
}

}  // namespace
