#include "display/surface/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
// lines that leave it (clipped), lines off it, and ends at int16's extremes.
TEST(Raster, LinesHaveTheTextbookPixels) {
  static Raster raster{};
  for (int dy = -30; dy <= 30; ++dy)
    for (int dx = -30; dx <= 30; ++dx) ExpectTextbookPixels(raster, 320, 240, 320 + dx, 240 + dy);
  const int ends[][4] = {{0, 0, 639, 479},     {639, 0, 0, 479},   {0, 479, 639, 0},
                         {0, 0, 639, 1},       {0, 0, 1, 479},     {638, 479, 0, 0},
                         {492, 88, 90, 240},   {492, 392, 90, 240}, {-300, -40, 900, 700},
                         {100, 100, 100, 900}, {5, 5, 5, 5},       {-1, -1, 640, 480},
                         {640, 0, 640, 479},   {-1, 0, -1, 479},   {0, 480, 639, 480},
                         {-5, 3, 3, -5},       {636, -2, 642, 4},  {-1, 240, 640, 241},
                         {-32768, -32768, 32767, 32767}, {32767, -32768, -32768, 32767},
                         {-32768, 240, 32767, 241},      {320, 32767, 321, -32768},
                         {-32768, -32768, -32768, 32767}, {-32768, 100, 32767, 100},
                         {-32768, -32768, -1, 479},      {32767, 32767, 639, 0},
                         {-20000, 30000, 30000, -20000}, {-32768, 32767, 700, -20}};
  for (const auto& e : ends) ExpectTextbookPixels(raster, e[0], e[1], e[2], e[3]);
  // Ends scattered about the screen and far off it: most lines cross an edge.
  uint32_t seed = 12345;
  auto next = [&](int low, int high) {
    seed = seed * 1664525u + 1013904223u;
    return low + static_cast<int>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
  };
  for (int i = 0; i < 3000; ++i)
    ExpectTextbookPixels(raster, next(-700, 1340), next(-500, 980), next(-700, 1340), next(-500, 980));
  for (int i = 0; i < 300; ++i)
    ExpectTextbookPixels(raster, next(-32768, 32767), next(-32768, 32767), next(-700, 1340),
                         next(-32768, 32767));
}

// Circles on screen, across each edge and corner, and off it have the
// textbook midpoint walk's pixels, each clipped.
TEST(Raster, CirclesHaveTheTextbookPixels) {
  static Raster raster{}, expected{};
  const int circles[][3] = {{320, 240, 230}, {320, 240, 0}, {320, 240, 1}, {5, 240, 20},
                            {635, 240, 20},  {320, 3, 20},  {320, 478, 20}, {0, 0, 114},
                            {639, 479, 300}, {-50, 200, 60}, {-500, -500, 10}, {320, 240, 1000}};
  for (const auto& c : circles) {
    std::memset(raster.pixels, 0, sizeof raster.pixels);
    std::memset(expected.pixels, 0, sizeof expected.pixels);
    PlotCircle(raster, c[0], c[1], c[2], 1);
    for (int x = c[2], y = 0, error = 1 - c[2]; x >= y;) {
      const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
      for (const auto& p : points) {
        const int px = c[0] + p[0], py = c[1] + p[1];
        if (px >= 0 && py >= 0 && px < kScreenWidth && py < kScreenHeight) expected.pixels[py][px] = 1;
      }
      ++y;
      if (error < 0) {
        error += 2 * y + 1;
      } else {
        --x;
        error += 2 * (y - x) + 1;
      }
    }
    EXPECT_EQ(CountDifferences(raster, expected), 0) << c[0] << "," << c[1] << " r " << c[2];
  }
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

// ---- Conics ----------------------------------------------------------------

struct Point {
  double x, y;
};

// The true curve through the foci's parametrisation, in screen pixels,
// sampled at most a twentieth of a pixel apart, each branch or the ellipse
// in order along it.
std::vector<std::vector<Point>> TrueConic(double x1, double y1, double x2, double y2, double axis) {
  const double half = std::hypot(x2 - x1, y2 - y1) / 2, a = axis / 2;
  const double ex = half > 0 ? (x2 - x1) / (2 * half) : 1, ey = half > 0 ? (y2 - y1) / (2 * half) : 0;
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  std::vector<std::vector<Point>> branches;
  auto at = [&](double along, double across) {
    return Point{mx + along * ex - across * ey, my + along * ey + across * ex};
  };
  if (half < a) {
    const double b = std::sqrt(a * a - half * half);
    branches.emplace_back();
    const int samples = static_cast<int>(2 * M_PI * a / 0.05) + 1;
    for (int i = 0; i <= samples; ++i) {
      double angle = 2 * M_PI * i / samples;
      branches.back().push_back(at(a * std::cos(angle), b * std::sin(angle)));
    }
    return branches;
  }
  const double b = std::sqrt(half * half - a * a);
  for (int side : {1, -1}) {
    branches.emplace_back();
    // From far off the screen on one side, through the vertex, to the other.
    double s = -std::asinh(2000 / b);
    while (s <= std::asinh(2000 / b)) {
      branches.back().push_back(at(side * a * std::cosh(s), b * std::sinh(s)));
      const double speed = std::hypot(a * std::sinh(s), b * std::cosh(s));
      s += 0.05 / speed;
    }
  }
  return branches;
}

bool Inside(const Point& p, double margin) {
  return p.x >= margin && p.y >= margin && p.x <= kScreenWidth - 1 - margin &&
         p.y <= kScreenHeight - 1 - margin;
}

// The 8-connected pieces of the pixels of colour 1.
int Pieces(const Raster& raster) {
  static uint8_t seen[kScreenHeight][kScreenWidth];
  std::memset(seen, 0, sizeof seen);
  int pieces = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (raster.pixels[y][x] != 1 || seen[y][x]) continue;
      ++pieces;
      stack.push_back({x, y});
      seen[y][x] = 1;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= kScreenWidth || ny >= kScreenHeight) continue;
            if (raster.pixels[ny][nx] != 1 || seen[ny][nx]) continue;
            seen[ny][nx] = 1;
            stack.push_back({nx, ny});
          }
      }
    }
  return pieces;
}

// The pixels of colour 1 against samples of the true curve: each within
// half a pixel of it, the curve covered within a pixel and a half, one
// 8-connected piece for each of the curve's `pieces` stretches on the screen.
void ExpectOnCurveCoveringIt(const Raster& raster, const std::vector<std::vector<Point>>& branches, int pieces,
                             int leastSet = 300) {
  // The samples near each pixel, found through a grid of cells.
  std::vector<std::vector<Point>> cells(kScreenWidth * kScreenHeight);
  for (const auto& branch : branches)
    for (const Point& p : branch)
      if (Inside(p, -2)) {
        int cx = std::clamp(static_cast<int>(p.x), 0, kScreenWidth - 1);
        int cy = std::clamp(static_cast<int>(p.y), 0, kScreenHeight - 1);
        cells[cy * kScreenWidth + cx].push_back(p);
      }
  auto nearest = [&](double x, double y) {
    double best = 1e9;
    for (int cy = static_cast<int>(y) - 2; cy <= static_cast<int>(y) + 2; ++cy)
      for (int cx = static_cast<int>(x) - 2; cx <= static_cast<int>(x) + 2; ++cx) {
        if (cx < 0 || cy < 0 || cx >= kScreenWidth || cy >= kScreenHeight) continue;
        for (const Point& p : cells[cy * kScreenWidth + cx])
          best = std::min(best, std::hypot(p.x - x, p.y - y));
      }
    return best;
  };
  int set = 0, far = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (raster.pixels[y][x] == 1) {
        ++set;
        const double off = nearest(x, y);
        if (off > 0.5 + 1e-3 && far++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << off << " px off the curve";
      }
  EXPECT_GT(set, leastSet);

  int uncovered = 0, stretches = 0;
  for (const auto& branch : branches) {
    bool inside = false;
    for (const Point& p : branch) {
      if (Inside(p, 0) && !inside) ++stretches;
      inside = Inside(p, 0);
      if (!Inside(p, 1)) continue;
      bool covered = false;
      for (int dy = -2; dy <= 2 && !covered; ++dy)
        for (int dx = -2; dx <= 2 && !covered; ++dx) {
          int px = static_cast<int>(std::lround(p.x)) + dx, py = static_cast<int>(std::lround(p.y)) + dy;
          if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) continue;
          covered = raster.pixels[py][px] == 1 && std::hypot(px - p.x, py - p.y) <= 1.5;
        }
      if (!covered && uncovered++ < 5) ADD_FAILURE() << "curve at " << p.x << "," << p.y << " not drawn";
    }
  }
  EXPECT_EQ(stretches, pieces) << "the table's count of stretches on the screen";
  EXPECT_EQ(Pieces(raster), pieces);
}

// A table of foci: ellipses on the axis, tilted, thin and round, hyperbolas
// wide and thin, off the axis, with a focus at the screen's edge, and a
// first focus away from the centre. Every pixel set is the nearer of two
// neighbours the curve passes between, so its centre lies within half a
// pixel of the true curve (exactly half where the curve passes midway;
// the samples, 0.05 px apart, overstate a distance by under a thousandth
// of a pixel); every point of the curve on the screen has a pixel set
// within a pixel and a half (the diagonal of the square it crosses), and
// the pixels make one 8-connected piece for each stretch of the curve on
// the screen.
TEST(Raster, ConicsLieOnTheirCurveCoverItAndHangTogether) {
  struct Case {
    const char* what;
    int x1, y1;
    double x2, y2;
    int pieces;
  } cases[] = {
      {"the ellipse of 0.5", 320, 240, 435, 240, 1},
      {"the circle: F2 on F1", 320, 240, 320, 240, 1},
      {"tilted: (0.5, 0.3)", 320, 240, 435, 171, 1},
      {"thin: (0.7, 0.71)", 320, 240, 481, 76.7, 1},
      {"a focus between pixels", 320, 240, 401.37, 301.91, 1},
      {"hyperbola (1.2, 0.3)", 320, 240, 596, 171, 2},
      {"hyperbola on the axis, F2 at the left", 320, 240, 21, 240, 2},
      {"hyperbola, F2 at the top edge", 320, 240, 320, 0.8, 2},
      {"hyperbola, F2 in the corner", 320, 240, 639.7, 479.2, 2},
      {"thin hyperbola, just outside", 320, 240, 552.3, 240, 2},
      {"another first focus", 100, 400, 300.5, 380.25, 1},
  };
  static Raster raster;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(raster.pixels, 0, sizeof raster.pixels);
    PlotConic(raster, c.x1, c.y1, c.x2, c.y2, 230, 1);
    ExpectOnCurveCoveringIt(raster, TrueConic(c.x1, c.y1, c.x2, c.y2, 230), c.pieces);
  }
}

// The parabola of focus (fx, fy) and directrix row `directrix`, y = vertex
// + (x - fx)^2 / (2 (fy - directrix)), sampled about 0.05 px apart from
// beyond the screen's far edge on one side to beyond it on the other.
std::vector<std::vector<Point>> TrueParabola(double fx, double fy, double directrix) {
  const double vertex = (fy + directrix) / 2, twiceFocal = 2 * (fy - directrix);
  const double reach = std::sqrt(std::fabs(twiceFocal) * (kScreenHeight + 10));
  std::vector<std::vector<Point>> branches(1);
  for (double x = fx - reach; x <= fx + reach;) {
    branches[0].push_back({x, vertex + (x - fx) * (x - fx) / twiceFocal});
    x += 0.05 / std::hypot(1.0, 2 * (x - fx) / twiceFocal);
  }
  return branches;
}

// The director line's parabola for foci above it and below it, wide and
// narrow, at the screen's edges and between pixels, held to the same
// standard as the conics of two foci.
TEST(Raster, ParabolasLieOnTheirCurveCoverItAndHangTogether) {
  struct Case {
    const char* what;
    double fx, fy;
    int leastSet;  // the pixels the curve needs on the screen at least
  } cases[] = {
      {"F2 = (0.3, 0.2)", 389, 194, 600},
      {"F2 on F1", 320, 240, 600},
      {"just above the line: narrow", 320, 466.3, 900},
      {"just below the line: narrow, opening down", 200.5, 473.6, 12},
      {"F2 at the top edge: wide", 639.7, 0.8, 300},
      {"F2 between pixels", 401.37, 301.91, 600},
      {"F2 at the left edge", 0.2, 100, 400},
  };
  static Raster raster;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(raster.pixels, 0, sizeof raster.pixels);
    PlotParabola(raster, c.fx, c.fy, 470, 1);
    ExpectOnCurveCoveringIt(raster, TrueParabola(c.fx, c.fy, 470), 1, c.leastSet);
    // Nothing beyond the pixels it looks at.
    const PixelBox box = ParabolaBox(c.fy, 470);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (raster.pixels[y][x] && (x < box.left || x > box.right || y < box.top || y > box.bottom))
          FAIL() << x << "," << y << " outside the box";
  }
}

// A focus on its directrix: no curve, nothing set.
TEST(Raster, AFocusOnTheDirectrixGivesNoParabola) {
  static Raster raster;
  std::memset(raster.pixels, 0, sizeof raster.pixels);
  PlotParabola(raster, 300.5, 470, 470, 1);
  EXPECT_EQ(CountColour(raster, 1), 0);
  EXPECT_TRUE(ParabolaBox(470, 470).Empty());
}

// Foci exactly the axis apart: no curve, and nothing is set.
TEST(Raster, FociTheAxisApartGiveNoCurve) {
  static Raster raster;
  std::memset(raster.pixels, 0, sizeof raster.pixels);
  PlotConic(raster, 320, 240, 550, 240, 230, 1);
  PlotConic(raster, 320, 240, 458, 56, 230, 1);  // 138, 184: 230 apart as well
  EXPECT_EQ(CountColour(raster, 1), 0);
}
