#include "display/graphics.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/surface/raster.h"
#include "support/test_support.h"

namespace {

class Surface : public testing::Test {
 protected:
  void SetUp() override {
    OpenMemorySurface();
    SetBkColor(1);
    ClearDevice();
  }
  void TearDown() override { CloseGraph(); }
  uint8_t At(int x, int y) { return CurrentRaster().pixels[y][x]; }
};

TEST_F(Surface, OpensWithWhiteAndAClearedScreen) {
  EXPECT_EQ(CurrentColor(), 15);
  EXPECT_EQ(CountColour(CurrentRaster(), 0), kScreenWidth * kScreenHeight);
  // Index 0 shows the colour SetBkColor chose.
  EXPECT_EQ(CurrentRaster().Shown(0).b, 0xAA);
  EXPECT_EQ(CurrentRaster().Shown(0).r, 0x00);
}

TEST_F(Surface, LineIncludesBothEnds) {
  SetColor(4);
  Line(10, 20, 110, 70);
  EXPECT_EQ(At(10, 20), 4);
  EXPECT_EQ(At(110, 70), 4);
  EXPECT_EQ(At(60, 45), 4);  // the middle of a 2:1 slope lies on a pixel
  EXPECT_EQ(CountColour(CurrentRaster(), 4), 101);  // one pixel per column
}

TEST_F(Surface, CircleAndEllipsePassThroughTheirAxisPoints) {
  Circle(320, 240, 230);
  for (auto [x, y] : {std::pair{550, 240}, {90, 240}, {320, 10}, {320, 470}})
    EXPECT_EQ(At(x, y), 15) << x << "," << y;
  EXPECT_EQ(At(320, 240), 0);
  SetColor(14);
  Ellipse(377, 240, 0, 360, 115, 98);
  for (auto [x, y] : {std::pair{492, 240}, {262, 240}, {377, 142}, {377, 338}})
    EXPECT_EQ(At(x, y), 14) << x << "," << y;
}

// A focus so near the circle that the half height truncates to 0: the
// ellipse has collapsed onto its major axis, drawn whole, not as a dot.
TEST_F(Surface, AFlatEllipseIsTheSegmentThroughItsCentre) {
  SetColor(14);
  Ellipse(434, 240, 0, 360, 115, 0);
  EXPECT_EQ(CountColour(CurrentRaster(), 14), 2 * 115 + 1);
  for (int x = 434 - 115; x <= 434 + 115; ++x) ASSERT_EQ(At(x, 240), 14) << x;
  SetColor(0);
  Ellipse(434, 240, 0, 360, 115, 0);
  EXPECT_EQ(CountColour(CurrentRaster(), 14), 0);
}

TEST_F(Surface, EveryFigureDrawnAgainInColourZeroIsGone) {
  Raster before;
  std::memcpy(&before, &CurrentRaster(), sizeof before);
  auto drawAll = [] {
    Line(-300, -40, 900, 700);  // runs off the screen on both sides
    Line(5, 5, 5, 5);
    Circle(100, 100, 150);
    Ellipse(400, 300, 0, 360, 115, 35);
    Ellipse(600, 200, 0, 360, 115, 0);  // flat, and partly off the screen
    OutTextXY(0, 0, "esc");
    OutTextXY(630, 475, "F2");  // partly off the screen
    Conic(320, 240, 435.5, 171.25, 230);  // a tilted ellipse
    Conic(320, 240, 596, 171, 230);       // both branches of a hyperbola
  };
  SetColor(13);
  drawAll();
  EXPECT_GT(CountDifferences(before, CurrentRaster()), 1000);
  SetColor(0);
  drawAll();
  EXPECT_EQ(CountDifferences(before, CurrentRaster()), 0);
}

// With an underlay a wipe puts back its pixels, and only where the wiped
// figure lay; ClearDevice empties it, so wipes give the background again.
TEST_F(Surface, AWipePutsBackTheUnderlayWhereTheFigureLay) {
  auto drawAll = [] {
    Line(-300, -40, 900, 700);
    Line(600, 0, 0, 479);
    Circle(100, 100, 150);
    Ellipse(400, 300, 0, 360, 115, 35);
    OutTextXY(300, 96, "XXXX");
    PutPixel(320, 102, 0);
  };
  for (int y : {100, 102}) UnderlayLine(0, static_cast<int16_t>(y), 639, static_cast<int16_t>(y), 8);
  UnderlayLine(320, 0, 320, 479, 8);
  EXPECT_EQ(CountColour(CurrentRaster(), 8), 0) << "the underlay alone is not shown";
  SetColor(13);
  drawAll();
  static Raster drawn;
  std::memcpy(&drawn, &CurrentRaster(), sizeof drawn);
  EXPECT_EQ(drawn.pixels[102][320], 8) << "a pixel put in colour 0 shows the underlay";
  SetColor(0);
  drawAll();
  const Raster& wiped = CurrentRaster();
  int putBack = 0, wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      bool under = y == 100 || y == 102 || x == 320;
      uint8_t expected = drawn.pixels[y][x] != 0 && under ? 8 : 0;
      putBack += expected == 8;
      wrong += wiped.pixels[y][x] != expected;
    }
  EXPECT_GT(putBack, 12);
  EXPECT_EQ(wrong, 0);

  ClearDevice();
  SetColor(13);
  drawAll();
  SetColor(0);
  drawAll();
  EXPECT_EQ(CountColour(CurrentRaster(), 0), kScreenWidth * kScreenHeight);
}

TEST_F(Surface, PutPixelLeavesTheCurrentColour) {
  SetColor(2);
  PutPixel(320, 240, 4);
  PutPixel(-1, 700, 4);  // off the screen: ignored
  EXPECT_EQ(At(320, 240), 4);
  EXPECT_EQ(CurrentColor(), 2);
}

TEST_F(Surface, TextUsesTheEightByEightFont) {
  SetColor(14);
  OutTextXY(100, 50, "esc");
  int lit = 0;
  for (int y = 50; y < 58; ++y)
    for (int x = 100; x < 124; ++x) lit += At(x, y) == 14;
  EXPECT_GT(lit, 20);
  EXPECT_EQ(CountColour(CurrentRaster(), 14), lit);  // nothing outside the three cells
  // Distinct glyphs: "F1" and "F2" differ only in their second cell.
  Raster one;
  OpenMemorySurface();
  OutTextXY(0, 0, "F1");
  std::memcpy(&one, &CurrentRaster(), sizeof one);
  OutTextXY(0, 0, "F2");
  int changed = CountDifferences(one, CurrentRaster());
  EXPECT_GT(changed, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(one.pixels[y][x], CurrentRaster().pixels[y][x]);
}

TEST(SurfaceClosed, EveryOperationButCloseGraphStops) {
  CloseGraph();
  CloseGraph();  // quietly, twice
  const char* message = "";  // written to standard output; checked end to end
  EXPECT_EXIT(SetBkColor(1), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(SetColor(1), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(ClearDevice(), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(Line(0, 0, 1, 1), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(Circle(1, 1, 1), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(Ellipse(1, 1, 0, 360, 1, 1), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(PutPixel(1, 1, 1), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(OutTextXY(1, 1, "x"), testing::ExitedWithCode(1), message);
}

TEST(SurfaceClosed, FailedInitGraphLeavesItClosed) {
  CloseGraph();
  auto backend = std::make_unique<MemoryDriver>();
  backend->SetDisplayPresent(false);
  UseGraphicsDriver(std::move(backend));
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "c:/tp/bgi");
  EXPECT_FALSE(GraphicsOpen());
  EXPECT_EXIT(SetBkColor(1), testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

// While the figure layer is being drawn, every operation draws on it as
// well; after EndFigureLayer only the screen changes, RestoreLine puts the
// layer back along a line, and clearing the screen lets the layer go.
TEST(SurfaceFigureLayer, KeepsWhatWasDrawnWhileItWasOpen) {
  OpenMemorySurface();
  EXPECT_FALSE(FigureLayerHeld());
  BeginFigureLayer();
  SetColor(14);
  Ellipse(377, 240, 0, 360, 115, 98);
  SetColor(2);
  Circle(377, 240, 114);
  EndFigureLayer();
  EXPECT_TRUE(FigureLayerHeld());
  static Raster figures;
  std::memcpy(&figures, &CurrentRaster(), sizeof figures);
  SetColor(15);
  Line(300, 0, 400, 479);   // crosses both figures
  Line(0, 240, 639, 241);
  PutPixel(10, 10, 4);      // not in the layer: a restore takes it away
  Line(0, 10, 20, 10);
  EXPECT_GT(CountDifferences(figures, CurrentRaster()), 1000);
  RestoreLine(300, 0, 400, 479);
  RestoreLine(0, 240, 639, 241);
  RestoreLine(0, 10, 20, 10);
  EXPECT_EQ(CountDifferences(figures, CurrentRaster()), 0);
  EXPECT_EQ(CurrentColor(), 15) << "restoring leaves the colour alone";
  ClearDevice();
  EXPECT_FALSE(FigureLayerHeld());
  CloseGraph();
}

// Over a used underlay the restores put back its pixels where the layer
// holds no figure: the picture of the plain wipe, lines and a text drawn
// again in colour 0 and the figures drawn again.
TEST(SurfaceFigureLayer, RestoringOverTheUnderlayIsThePlainWipe) {
  auto figures = [] {
    SetColor(14);
    Conic(320, 240, 596, 171, 230);
    SetColor(2);
    Circle(377, 240, 114);
  };
  auto moving = [] {
    Line(300, 0, 400, 479);
    Line(0, 240, 639, 241);
    OutTextXY(0, 472, "QF1 + QF2 = 0.613 + 0.387 = 1.000");
  };
  auto underlay = [] {
    UnderlayLine(0, 0, 639, 479, 8);
    UnderlayLine(0, 476, 639, 470, 8);
  };
  static Raster plain;
  OpenMemorySurface();
  figures();
  underlay();
  SetColor(15);
  moving();
  SetColor(0);
  moving();
  figures();
  std::memcpy(&plain, &CurrentRaster(), sizeof plain);
  EXPECT_GT(CountColour(plain, 8), 20);

  OpenMemorySurface();
  BeginFigureLayer();
  figures();
  EndFigureLayer();
  underlay();
  SetColor(15);
  moving();
  RestoreLine(300, 0, 400, 479);
  RestoreLine(0, 240, 639, 241);
  RestoreText(0, 472, "QF1 + QF2 = 0.613 + 0.387 = 1.000");
  EXPECT_EQ(CountDifferences(plain, CurrentRaster()), 0);
  CloseGraph();
}

}  // namespace
