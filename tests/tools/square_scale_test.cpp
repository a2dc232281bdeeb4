#include "square_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Shrink {
  int source, target;
};

// Every output pixel's weights add up to one, and every source pixel gives
// away exactly its share (target / source) in all: no area is counted twice
// or lost where two output pixels split a source pixel.
TEST(AreaSpans, CoverEverySourcePixelOnce) {
  for (Shrink shrink : {Shrink{480, 256}, Shrink{480, 240}, Shrink{7, 3}, Shrink{100, 1},
                        Shrink{5, 5}, Shrink{257, 256}}) {
    SCOPED_TRACE(::testing::Message() << shrink.source << " -> " << shrink.target);
    std::vector<AxisSpan> spans = AreaSpans(shrink.source, shrink.target);
    ASSERT_EQ(spans.size(), static_cast<size_t>(shrink.target));
    std::vector<double> given(shrink.source, 0.0);
    for (const AxisSpan& span : spans) {
      double total = 0;
      for (size_t j = 0; j < span.weights.size(); ++j) {
        ASSERT_LT(span.first + j, static_cast<size_t>(shrink.source));
        total += span.weights[j];
        given[span.first + j] += span.weights[j];
      }
      EXPECT_NEAR(total, 1.0, 1e-12);
    }
    for (double share : given)
      EXPECT_NEAR(share, static_cast<double>(shrink.target) / shrink.source, 1e-12);
  }
}

std::vector<std::uint8_t> Picture(int width, int height, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  return rgb;
}

void Paint(std::vector<std::uint8_t>& rgb, int width, int x, int y, std::uint8_t r,
           std::uint8_t g, std::uint8_t b) {
  std::uint8_t* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  pixel[0] = r;
  pixel[1] = g;
  pixel[2] = b;
}

// The program's picture is 640 x 480: the icon is its middle 480 columns.
// Margins in two other colours must not reach the icon, on either side.
TEST(ScaleCentredSquare, TakesTheMiddleSquareOnly) {
  const int width = 640, height = 480;
  std::vector<std::uint8_t> rgb = Picture(width, height, 0, 0, 170);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 80; ++x) Paint(rgb, width, x, y, 255, 0, 0);
    for (int x = 560; x < width; ++x) Paint(rgb, width, x, y, 0, 255, 0);
  }
  std::vector<std::uint8_t> icon = ScaleCentredSquare(rgb, width, height, 256);
  ASSERT_EQ(icon.size(), 256u * 256u * 3u);
  for (size_t i = 0; i < icon.size(); i += 3) {
    ASSERT_EQ(icon[i], 0) << "pixel " << i / 3;
    ASSERT_EQ(icon[i + 1], 0) << "pixel " << i / 3;
    ASSERT_EQ(icon[i + 2], 170) << "pixel " << i / 3;
  }
}

// Thin lines, the program's whole drawing, survive as fainter lines: each
// row of the icon keeps the light of a one-pixel white line (within the
// rounding of each pixel), and a line between two icon pixels shows in both.
TEST(ScaleCentredSquare, KeepsTheLightOfOnePixelLines) {
  const int side = 480, size = 256;
  std::vector<std::uint8_t> rgb = Picture(side, side, 0, 0, 0);
  const int column = 15;  // 15 / 1.875 = 8: the line falls on one icon column
  const int split = 16;   // 16 / 1.875 = 8.53: it is shared by columns 8 and 9
  for (int y = 0; y < side; ++y) {
    Paint(rgb, side, column, y, 255, 255, 255);
    Paint(rgb, side, 300 + split, y, 255, 255, 255);
  }
  std::vector<std::uint8_t> icon = ScaleCentredSquare(rgb, side, side, size);
  double expected = 255.0 * size / side;  // 136 per line in every row
  for (int y = 0; y < size; ++y) {
    double left = 0, right = 0;
    for (int x = 0; x < size; ++x) {
      (x < 128 ? left : right) += icon[(static_cast<size_t>(y) * size + x) * 3];
    }
    EXPECT_NEAR(left, expected, 1.0) << "row " << y;
    EXPECT_NEAR(right, expected, 1.0) << "row " << y;
  }
  EXPECT_EQ(icon[8 * 3], 136);
  int first = static_cast<int>(std::floor((300 + split) * size / static_cast<double>(side)));
  EXPECT_GT(icon[first * 3], 0);
  EXPECT_GT(icon[(first + 1) * 3], 0);
}

}  // namespace
