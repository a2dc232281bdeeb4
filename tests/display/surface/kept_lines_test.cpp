#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

#include "display/graphics.h"
#include "display/surface/raster.h"
#include "support/test_support.h"

namespace {

struct Segment {
  int x1, y1, x2, y2;
};

// Frames with pauses between them keep what their lines cover and put the
// layer back from that. Whatever comes between the drawing and the wipe, a
// wipe must leave the picture exactly as the plain one does: every pixel
// of the line taken from the layer. Here a shadow picture is drawn with
// the plain operations alongside, frame by frame, paced or not, with lines
// across dots that are not in the layer (in the lines' colour too), lines
// drawn twice, lines off the screen, lines left standing, other colours and
// dots drawn between the drawing and the wipe.
TEST(KeptLines, WipesLeaveWhatThePlainWipeLeaves) {
  OpenMemorySurface();
  static Raster expected, layer;
  const std::pair<int, int> strays[] = {{320, 240}, {200, 100}, {400, 300}, {100, 400}};
  const int strayColours[] = {4, 14, 15, 9};
  SetColor(15);
  Circle(320, 240, 230);
  for (int i = 0; i < 4; ++i) PutPixel(strays[i].first, strays[i].second, strayColours[i]);
  DrawFigureLayer(layer);
  std::memcpy(expected.pixels, CurrentRaster().pixels, sizeof expected.pixels);

  std::mt19937 random(7);
  auto coordinate = [&](int most) {
    std::uniform_int_distribution<int> any(-40, most + 40);
    return any(random);
  };
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  SurfaceDelay(1);
  std::pair<int, int> dot = strays[0];  // the last one drawn between a drawing and its wipe
  for (int frame = 0; frame < 400; ++frame) {
    Segment lines[3];
    for (Segment& line : lines)
      line = {coordinate(kScreenWidth), coordinate(kScreenHeight), coordinate(kScreenWidth),
              coordinate(kScreenHeight)};
    if (frame % 3 == 0) {  // through a dot that is not in the layer
      const auto& [x, y] = frame % 2 ? strays[frame / 3 % 4] : dot;
      lines[1] = {x - 50, y - (frame % 40), x + 50, y + (frame % 40)};
    }
    if (chance(10)) lines[2] = lines[0];
    for (const Segment& line : lines) {
      const int colour = chance(10) ? 12 : 15;
      SetColor(colour);
      Line(static_cast<int16_t>(line.x1), static_cast<int16_t>(line.y1),
           static_cast<int16_t>(line.x2), static_cast<int16_t>(line.y2));
      PlotLine(expected, line.x1, line.y1, line.x2, line.y2, static_cast<uint8_t>(colour));
    }
    if (chance(10)) {
      dot = {coordinate(kScreenWidth), coordinate(kScreenHeight)};
      PutPixel(static_cast<int16_t>(dot.first), static_cast<int16_t>(dot.second), 5);
      PlotPixel(expected, dot.first, dot.second, 5);
    }
    int order[] = {0, 1, 2};
    std::shuffle(std::begin(order), std::end(order), random);
    for (int i : order) {
      // Left standing, late on: the picture then differs from the layer
      // along a whole line, and the lines that follow are drawn plainly.
      if (frame >= 300 && chance(5)) continue;
      const Segment& line = lines[i];
      RestoreLine(static_cast<int16_t>(line.x1), static_cast<int16_t>(line.y1),
                  static_cast<int16_t>(line.x2), static_cast<int16_t>(line.y2));
      RestoreLine(expected, layer, line.x1, line.y1, line.x2, line.y2);
    }
    ASSERT_EQ(CountDifferences(expected, CurrentRaster()), 0) << "frame " << frame;
    SurfaceDelay(frame % 9 == 0 ? 0 : 1);
  }
  CloseGraph();
}

}  // namespace
