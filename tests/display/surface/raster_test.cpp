#include "display/surface/raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace {

// The textbook walk, one decision after the other, with each pixel clipped:
// what the rasteriser's faster walk must match pixel for pixel.
std::vector<int> TextbookLine(int x1, int y1, int x2, int y2) {
  std::vector<int> offsets;
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (x1 >= 0 && y1 >= 0 && x1 < kScreenWidth && y1 < kScreenHeight)
      offsets.push_back(y1 * kScreenWidth + x1);
    if (x1 == x2 && y1 == y2) return offsets;
    int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += sx;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// Pixels set to 1 by PlotLine, compared with the textbook's; the raster is
// cleared again for the next line.
void ExpectTextbookPixels(Raster& raster, int x1, int y1, int x2, int y2) {
  PlotLine(raster, x1, y1, x2, y2, 1);
  std::vector<int> expected = TextbookLine(x1, y1, x2, y2);
  int drawn = 0;
  uint8_t* pixels = &raster.pixels[0][0];  // as one run of 640 x 480
  for (int at : expected) {
    if (pixels[at] != 1) ADD_FAILURE() << "missing pixel " << at;
    pixels[at] = 0;
  }
  drawn = CountColour(raster, 1);
  EXPECT_EQ(drawn, 0) << "stray pixels, line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2
                      << ")";
  if (drawn) std::memset(raster.pixels, 0, sizeof raster.pixels);
}

// Every direction and slope from one point to a 61 x 61 block around it (the
// ties between two pixels included), the longest lines across the screen,
// and lines that leave it (clipped).
TEST(Raster, LinesHaveTheTextbookPixels) {
  static Raster raster{};
  for (int dy = -30; dy <= 30; ++dy)
    for (int dx = -30; dx <= 30; ++dx) ExpectTextbookPixels(raster, 320, 240, 320 + dx, 240 + dy);
  const int ends[][4] = {{0, 0, 639, 479},     {639, 0, 0, 479},   {0, 479, 639, 0},
                         {0, 0, 639, 1},       {0, 0, 1, 479},     {638, 479, 0, 0},
                         {492, 88, 90, 240},   {492, 392, 90, 240}, {-300, -40, 900, 700},
                         {100, 100, 100, 900}, {5, 5, 5, 5}};
  for (const auto& e : ends) ExpectTextbookPixels(raster, e[0], e[1], e[2], e[3]);
}

// Copying walks the same pixels and copies the source's values there,
// nothing else.
TEST(Raster, CopyLineCopiesTheSourceAlongTheLine) {
  static Raster raster{}, underlay{}, expected{};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) underlay.pixels[y][x] = static_cast<uint8_t>((x + y) % 16);
  std::memset(raster.pixels, 9, sizeof raster.pixels);
  std::memset(expected.pixels, 9, sizeof expected.pixels);
  const int ends[][4] = {{10, 20, 600, 300}, {500, 470, 480, 5}, {-50, 240, 700, 100}};
  for (const auto& e : ends) {
    CopyLine(raster, underlay, e[0], e[1], e[2], e[3]);
    for (int at : TextbookLine(e[0], e[1], e[2], e[3]))
      (&expected.pixels[0][0])[at] = (&underlay.pixels[0][0])[at];
  }
  EXPECT_EQ(CountDifferences(raster, expected), 0);
}

}  // namespace
