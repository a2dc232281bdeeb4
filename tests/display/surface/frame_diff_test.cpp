#include "display/surface/frame_diff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "display/drivers/memory/memory_driver.h"
#include "display/graphics.h"
#include "display/keys.h"
#include "display/surface/raster.h"
#include "support/test_support.h"

namespace {

// A wait for input shows the picture as it stands, between two frames.
void ShowBetweenFrames() {
  Event event;
  SurfacePollEvent(event, 1);
}

// Shows some frames and not others, as the window and the page do: the
// surface's changes of every frame, shown or not, and the box that
// pictures shown between frames touched, are written into a buffer of its
// own, and only the tiles round them are copied from there to the screen.
class ShowingDriver : public MemoryDriver {
 public:
  bool TakesChanges() const override { return true; }
  void Frame(const Raster& raster, ChangesSince& changes, double) override {
    changes_ = &changes;
    if (!showNext) return;
    Show(raster, changes.Take().pixels);
    sinceFrame_ = PixelBox();
  }
  void Present(const Raster& raster) override {
    sinceFrame_.Add(raster.touched);
    static const std::vector<Change> kNone;
    Show(raster, changes_ ? changes_->Take().pixels : kNone);
  }

  bool showNext = true;
  int shows = 0, wrongShows = 0, firstWrong = -1;

 private:
  void Show(const Raster& raster, const std::vector<Change>& changes) {
    auto put = [&](int x, int y) {
      written_.pixels[y][x] = raster.pixels[y][x];
      tiles_.Mark(x, y);
    };
    if (shows == 0) {  // the window is new: all of it
      std::memcpy(written_.pixels, raster.pixels, sizeof written_.pixels);
      for (int y = 0; y < kScreenHeight; y += 16)
        for (int x = 0; x < kScreenWidth; x += 16) tiles_.Mark(x, y);
    }
    for (const Change& c : changes) put(c.x, c.y);
    for (int y = sinceFrame_.top; y <= sinceFrame_.bottom; ++y)
      for (int x = sinceFrame_.left; x <= sinceFrame_.right; ++x) put(x, y);
    for (const PixelBox& run : tiles_.TakeRuns()) CopyBox(screen_, written_, run);
    if (CountDifferences(screen_, raster) != 0 && wrongShows++ == 0) firstWrong = shows;
    ++shows;
  }

  PixelBox sinceFrame_;
  ChangesSince* changes_ = nullptr;
  Raster written_, screen_;
  ChangedTiles<16> tiles_;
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

// The screen must hold the picture after every frame shown, however many
// frames went by unshown since the last. Frames here move a little each
// time as the animation's do, and now and then: cross dots that are not in
// the layer (which the wipe then takes away), go off the screen, take
// another colour, leave a line standing, have a dot drawn between drawing
// and wiping, come with a new scene, or are shown between frames (a wait
// for input, drawn and wiped before the next frame). The changes are worked
// out for the frames shown alone, or with a recorder for every frame.
class FrameDiffTest : public testing::TestWithParam<bool> {};

// A recorder that takes every frame's changes.
struct TakingRecorder : SurfaceRecorder {
  bool OnFinal(const Raster&, const FrameChanges&, std::string&) override { return true; }
  bool TakesChanges() const override { return true; }
};

TEST_P(FrameDiffTest, TheScreenHoldsThePictureAfterEveryFrameShown) {
  ShowingDriver& driver = OpenShowingSurface();
  if (GetParam()) AddSurfaceRecorder(std::make_unique<TakingRecorder>());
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
      SetColor(i == 2 && chance(2) ? 9 : colour);
      DrawLine(lines[i]);
    }
    if (chance(3)) PutPixel(static_cast<int16_t>(150 + frame % 7), 200, 5);
    driver.showNext = chance(60);
    SurfaceDelay(1);
    if (chance(3)) ShowBetweenFrames();  // the lines just drawn shown
    for (const Segment& line : lines)
      if (frame < 1200 || !chance(3)) WipeLine(line);  // late on, now and then left standing
    if (chance(2)) MakeScene(330 + frame % 20, dots);
    if (chance(3)) ShowBetweenFrames();  // the wipe shown
  }
  driver.showNext = true;
  SurfaceDelay(1);
  SetColor(10);
  Circle(320, 240, 50);  // the final picture: something else drawn
  Event event;
  SurfacePollEvent(event, kWaitForever);  // a wait shows the picture

  EXPECT_GT(driver.shows, 800);
  EXPECT_EQ(driver.wrongShows, 0) << "first at show " << driver.firstWrong;
  CloseGraph();
  ClearSurfaceRecorders();
}

INSTANTIATE_TEST_SUITE_P(Recorded, FrameDiffTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "EveryFrameRecorded" : "ShownFramesAlone";
                         });

}  // namespace
