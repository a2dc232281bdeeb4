#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/graphics.h"
#include "display/surface/layer_lines.h"
#include "display/surface/raster.h"
#include "support/test_support.h"

namespace {

struct Segment {
  int x1, y1, x2, y2;
};

// A layer of one circle, in place of the figures: its bytes differ along
// the same lines.
void DrawOtherLayer(Raster& copy) {
  BeginFigureLayer();
  SetColor(4);
  Circle(300, 200, 60);
  EndFigureLayer();
  FillRaster(copy, 0);
  PlotCircle(copy, 300, 200, 60, 4);
}

// A cycle of frames like the animation's: three segments turning about
// the screen, their ends whole pixels, so that a segment often has the
// same ends as in the frame before, and the first frame's first segment
// comes again at once. Some frames reach off the screen.
std::vector<Segment> Cycle(int frames) {
  std::vector<Segment> cycle;
  for (int frame = 0; frame < frames; ++frame) {
    const double t = 2 * M_PI * (frame == 1 ? 0 : frame) / frames;
    auto x = [](double a, double r) { return static_cast<int>(std::lround(320 + r * std::cos(a))); };
    auto y = [](double a, double r) { return static_cast<int>(std::lround(240 - r * std::sin(a))); };
    const double reach = frame % 17 == 5 ? 400 : 230;
    cycle.push_back({x(t, 230), y(t, 230), x(t + 2.2, reach), y(t + 2.2, reach)});
    cycle.push_back({x(t, 230), y(t, 230), x(t - 2.0, 230), y(t - 2.0, 230)});
    cycle.push_back({x(t + 2.2, 40), y(t + 2.2, 40), x(t - 2.0, 230), y(t - 2.0, 230)});
  }
  return cycle;
}

void DrawAndWipe(const Segment* frame, Raster& expected, const Raster& layer) {
  SetColor(15);
  for (int i = 0; i < 3; ++i) {
    const Segment& s = frame[i];
    Line(static_cast<int16_t>(s.x1), static_cast<int16_t>(s.y1), static_cast<int16_t>(s.x2),
         static_cast<int16_t>(s.y2));
    PlotLine(expected, s.x1, s.y1, s.x2, s.y2, 15);
  }
  for (int i = 0; i < 3; ++i) {
    const Segment& s = frame[i];
    RestoreLine(static_cast<int16_t>(s.x1), static_cast<int16_t>(s.y1), static_cast<int16_t>(s.x2),
                static_cast<int16_t>(s.y2));
    RestoreLine(expected, layer, s.x1, s.y1, s.x2, s.y2);
  }
}

// Frames one after the other wipe from what was kept of the layer along
// each line from the cycle's third round on. The picture must be the
// plain wipe's after every frame: through the cycle's repeats, a dot drawn
// outside the layer, a cycle broken off and started elsewhere, and a new
// layer (whose bytes differ along the same lines) in the middle of one.
TEST(LayerLines, RepeatedCyclesWipeAsThePlainWipe) {
  OpenMemorySurface();
  static Raster expected, layer;
  DrawFigureLayer(layer);
  std::memcpy(expected.pixels, CurrentRaster().pixels, sizeof expected.pixels);
  const std::vector<Segment> cycle = Cycle(300);
  const int frames = static_cast<int>(cycle.size() / 3);
  const long before = LayerWipesFromKept();
  auto run = [&](int first, int count, int round) {
    for (int i = 0; i < count; ++i) {
      const int frame = (first + i) % frames;
      if (round == 1 && frame == 40) {  // the layer's colour put right at a point
        PutPixel(320, 240 - 230, 9);
        PlotPixel(expected, 320, 240 - 230, 9);
      }
      DrawAndWipe(&cycle[3 * frame], expected, layer);
      ASSERT_EQ(CountDifferences(expected, CurrentRaster()), 0)
          << "round " << round << " frame " << frame;
    }
  };
  run(0, frames, 0);  // kept
  run(0, frames, 1);  // noted
  EXPECT_EQ(LayerWipesFromKept(), before);
  run(0, frames, 2);
  // All but the first few frames, kept anew at the end before the cycle
  // was seen to have come round.
  EXPECT_GT(LayerWipesFromKept() - before, 3 * frames - 3 * 10);
  run(0, frames / 2, 3);
  run(frames / 3, frames, 4);  // broken off: kept again from here
  DrawOtherLayer(layer);
  std::memcpy(expected.pixels, CurrentRaster().pixels, sizeof expected.pixels);
  for (int round = 5; round < 8; ++round) run(frames / 3, frames, round);
  CloseGraph();
}

// More wipes than are kept, and lines whose bytes fill what is kept: they
// start again, and the picture stays the plain wipe's.
TEST(LayerLines, WhatFillsTheKeptBytesStartsThemAgain) {
  OpenMemorySurface();
  static Raster expected, layer;
  BeginFigureLayer();
  SetColor(6);
  Line(0, 100, kScreenWidth - 1, 100);  // every pixel along the row is kept
  EndFigureLayer();
  FillRaster(layer, 0);
  PlotLine(layer, 0, 100, kScreenWidth - 1, 100, 6);
  std::memcpy(expected.pixels, CurrentRaster().pixels, sizeof expected.pixels);
  std::vector<Segment> lines;
  for (int i = 0; i < 2500; ++i) lines.push_back({i % 40, 100, kScreenWidth - 1 - i / 40, 100});
  for (int i = 0; i < 36000; ++i) lines.push_back({i % 600, i / 600, i % 600 + 30, i / 600 + 1});
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i + 3 <= lines.size(); i += 3) DrawAndWipe(&lines[i], expected, layer);
    ASSERT_EQ(CountDifferences(expected, CurrentRaster()), 0) << "round " << round;
  }
  CloseGraph();
}

}  // namespace
