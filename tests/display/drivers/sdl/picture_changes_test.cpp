#include "display/drivers/sdl/picture_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "display/drivers/memory/memory_driver.h"
#include "display/graphics.h"
#include "support/test_support.h"

namespace {

// Shows some frames and not others, as a window does, into a screen of its
// own: only the pixels it is handed change the screen.
class ShowingDriver : public MemoryDriver {
 public:
  void Frame(const Raster& raster, double) override {
    pending_.Add(raster.touched);  // every frame's changes count, shown or not
    if (showNext) Show(raster);
  }
  void Present(const Raster& raster) override { Show(raster); }

  bool showNext = true;
  int shows = 0, alongLines = 0, wrongShows = 0, firstWrong = -1;

 private:
  void Show(const Raster& raster) {
    pending_.Add(raster.touched);
    if (shows == 0) {  // the window is new: all of it
      std::memcpy(copy_.pixels, raster.pixels, sizeof copy_.pixels);
      std::memcpy(screen_.pixels, raster.pixels, sizeof screen_.pixels);
      lines_.Forget();
    } else {
      lines_.ForEachChange(raster, copy_, pending_,
                           [&](int x, int y, uint8_t index) { screen_.pixels[y][x] = index; });
      alongLines += lines_.AlongLines();
    }
    pending_ = PixelBox();
    if (CountDifferences(screen_, raster) != 0 && wrongShows++ == 0) firstWrong = shows;
    ++shows;
  }

  ShownLines lines_;
  PixelBox pending_;
  Raster copy_, screen_;
};

// A fresh surface shown through a ShowingDriver, which the surface owns.
ShowingDriver& OpenShowingSurface() {
  return static_cast<ShowingDriver&>(OpenSurface(std::make_unique<ShowingDriver>()));
}

struct Segment {
  int x1, y1, x2, y2;
};

void DrawLine(const Segment& s) {
  Line(static_cast<int16_t>(s.x1), static_cast<int16_t>(s.y1), static_cast<int16_t>(s.x2),
       static_cast<int16_t>(s.y2));
}

void WipeLine(const Segment& s) {
  RestoreLine(static_cast<int16_t>(s.x1), static_cast<int16_t>(s.y1), static_cast<int16_t>(s.x2),
              static_cast<int16_t>(s.y2));
}

// A new scene: dots that are not in the layer (two in the lines' colour),
// and the layer.
void MakeScene(int ellipseX, const std::pair<int, int> (&dots)[4]) {
  ClearDevice();
  for (int i = 0; i < 4; ++i)
    PutPixel(static_cast<int16_t>(dots[i].first), static_cast<int16_t>(dots[i].second), i % 2 ? 15 : 4);
  BeginFigureLayer();
  SetColor(14);
  Ellipse(static_cast<int16_t>(ellipseX), 240, 0, 360, 115, 98);
  SetColor(15);
  Circle(320, 240, 230);
  EndFigureLayer();
}

// The screen must hold the picture after every frame shown, whether the
// changes were found along the lines (the same base as the frame shown
// last) or in the box (anything else drawn in between). Frames here move a
// little each time as the animation's do, and now and then: cross dots
// that are not in the layer (so that a wipe mends them), take another
// colour, have one line in a colour of its own (drawn plainly), are drawn
// without a pause, leave a line standing, have a dot drawn between drawing
// and wiping, or come with a new layer.
TEST(ShownLines, TheScreenHoldsThePictureAfterEveryFrameShown) {
  ShowingDriver& driver = OpenShowingSurface();
  const std::pair<int, int> dots[4] = {{320, 240}, {200, 100}, {400, 300}, {100, 400}};
  MakeScene(340, dots);

  std::mt19937 random(11);
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  auto jitter = [&](int most) { return std::uniform_int_distribution<int>(-most, most)(random); };
  Segment lines[3] = {{90, 150, 560, 420}, {560, 420, 300, 20}, {300, 20, 90, 150}};
  for (int frame = 0; frame < 1500; ++frame) {
    for (Segment& line : lines) {
      line.x1 += jitter(2), line.y1 += jitter(2), line.x2 += jitter(2), line.y2 += jitter(2);
      if (chance(1)) line = {jitter(700), jitter(500), jitter(700), jitter(500)};  // off the screen too
    }
    if (chance(4)) {  // through a dot
      auto [x, y] = dots[frame % 4];
      lines[1] = {x - 60, y - 30, x + 60, y + 30};
    }
    const int colour = chance(5) ? 12 : 15;
    for (int i = 0; i < 3; ++i) {
      SetColor(i == 2 && chance(2) ? 9 : colour);  // one of another colour: drawn plainly
      DrawLine(lines[i]);
    }
    if (chance(3)) PutPixel(static_cast<int16_t>(150 + frame % 7), 200, 5);
    driver.showNext = chance(60);
    SurfaceDelay(chance(5) ? 0 : 1);
    for (const Segment& line : lines)
      if (frame < 1200 || !chance(3)) WipeLine(line);  // late on, now and then left standing
    if (chance(2)) MakeScene(330 + frame % 20, dots);
  }
  driver.showNext = true;
  SurfaceDelay(1);
  SetColor(10);
  Circle(320, 240, 50);  // the final picture: something else drawn
  (void)SurfaceReadKey();

  EXPECT_EQ(driver.wrongShows, 0) << "first at show " << driver.firstWrong;
  CloseGraph();
}

// A base is named only while no line stands: a line kept before the name
// covers a byte that need not be the base's. Here a dot in the lines'
// colour is wiped away from under a line left standing (it is mended), the
// next frame's line is drawn with that line still up, and later the dot is
// drawn again: the screen must show it.
TEST(ShownLines, ABaseIsNamedOnlyWithNoLineStanding) {
  ShowingDriver& driver = OpenShowingSurface();
  const int dotX = 200, dotY = 100;
  ClearDevice();
  PutPixel(dotX, dotY, 15);
  BeginFigureLayer();
  SetColor(15);
  Circle(320, 240, 230);
  EndFigureLayer();
  SurfaceDelay(1);
  SetColor(15);
  const Segment standing = {dotX - 50, dotY - 20, dotX + 50, dotY + 20};
  const Segment across = {dotX - 30, dotY + 30, dotX + 30, dotY - 30};
  const Segment later = {300, 300, 400, 320}, last = {300, 350, 400, 360};
  DrawLine(standing);
  DrawLine(across);
  SurfaceDelay(1);
  WipeLine(across);  // the dot goes with it
  DrawLine(later);
  SurfaceDelay(1);
  WipeLine(standing);
  WipeLine(later);
  DrawLine(last);
  SurfaceDelay(1);
  WipeLine(last);
  PutPixel(dotX, dotY, 15);
  SurfaceDelay(1);
  EXPECT_EQ(driver.shows, 5);
  EXPECT_EQ(driver.wrongShows, 0) << "first at show " << driver.firstWrong;
  CloseGraph();
}

}  // namespace
