#include "display/surface/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

// Printable ASCII, 8 rows a glyph, bit 7 leftmost; made at build time from a console font.
const uint8_t kFont[95][8] = {
#include "font8x8.inc"
};

bool InArc(int dx, int dy, int startAngle, int endAngle) {
  if (startAngle == 0 && endAngle == 360) return true;
  double degrees = std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / M_PI;
  if (degrees < 0) degrees += 360.0;
  if (startAngle <= endAngle) return degrees >= startAngle && degrees <= endAngle;
  return degrees >= startAngle || degrees <= endAngle;
}

// The steps t >= 0 at which start + sign * t lies in [0, size).
void StepsWithin(int64_t start, int sign, int64_t size, int64_t& first, int64_t& last) {
  first = sign > 0 ? -start : start - size + 1;
  last = sign > 0 ? size - 1 - start : start;
}

// Bresenham from the first end: step i along the longer axis (L) makes
// floor((2 i S + L) / 2L) along the shorter (S), the error test summed, so the
// steps on screen are found first and no pixel is checked. Drawing and
// restoring share the walk, so they touch the same pixels.
template <typename Visit>
[[gnu::always_inline]] inline void WalkLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Visit visit) {
  const bool across = std::abs(x2 - x1) >= std::abs(y2 - y1);  // x is the longer axis
  const int64_t a1 = across ? x1 : y1, a2 = across ? x2 : y2, b1 = across ? y1 : x1, b2 = across ? y2 : x2;
  const int64_t length = std::abs(a2 - a1), rise = std::abs(b2 - b1);
  const int sa = a1 < a2 ? 1 : -1, sb = b1 < b2 ? 1 : -1;
  int64_t first, last, lowest, highest;
  StepsWithin(a1, sa, across ? kScreenWidth : kScreenHeight, first, last);
  StepsWithin(b1, sb, across ? kScreenHeight : kScreenWidth, lowest, highest);
  lowest = std::max<int64_t>(lowest, 0);
  highest = std::min(highest, rise);
  if (lowest > highest) return;
  // The first step that has made m short steps (0 < m <= rise).
  auto reaching = [&](int64_t m) { return (2 * length * m - length + 2 * rise - 1) / (2 * rise); };
  first = std::max({first, int64_t{0}, lowest > 0 ? reaching(lowest) : 0});
  last = std::min({last, length, highest < rise ? reaching(highest + 1) - 1 : length});
  if (first > last) return;
  const int64_t twice = 2 * length, n = 2 * first * rise + length;
  const int64_t shortSteps = first > 0 ? n / twice : 0, remainder = first > 0 ? n % twice : length;
  const int64_t a = a1 + sa * first, b = b1 + sb * shortSteps;
  const int start = static_cast<int>(across ? b * kScreenWidth + a : a * kScreenWidth + b);
  if (length == 0) return visit(start);
  // The short steps after the first pixel on screen in fixed point: n times
  // 1 / 2L rounded up floors to n / 2L while n 2L < 2^54, true for n here.
  constexpr int kShift = 54;
  const uint64_t reciprocal = ((uint64_t{1} << kShift) + twice - 1) / twice;
  const uint64_t step = static_cast<uint64_t>(2 * rise) * reciprocal;
  const int count = static_cast<int>(last - first + 1);
  // Two pixels a turn, each from a sum of its own, share the loop's work;
  // one loop for each way of stepping keeps the step a constant or an add.
  auto walk = [&](int stepLong, auto shortOffset) {
    uint64_t sum = static_cast<uint64_t>(remainder) * reciprocal, second = sum + step;
    int at = start;
    for (const int end = start + count / 2 * 2 * stepLong; at != end; at += 2 * stepLong) {
      visit(at + shortOffset(static_cast<int>(sum >> kShift)));
      visit(at + stepLong + shortOffset(static_cast<int>(second >> kShift)));
      sum += 2 * step;
      second += 2 * step;
    }
    if (count % 2) visit(at + shortOffset(static_cast<int>(sum >> kShift)));
  };
  const int stepY = sb * kScreenWidth;
  if (across)
    walk(sa, [stepY](int steps) { return steps * stepY; });
  else if (sb > 0)
    walk(sa * kScreenWidth, [](int steps) { return steps; });
  else
    walk(sa * kScreenWidth, [](int steps) { return -steps; });
}

// Calls `plot(x, y)` for every pixel PlotText sets.
template <typename Plot>
void WalkText(int x, int y, const std::string& text, Plot plot) {
  for (unsigned char c : text) {
    if (c >= 32 && c <= 126) {
      const uint8_t* glyph = kFont[c - 32];
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
          if (glyph[row] & (0x80 >> column)) plot(x + column, y + row);
    }
    x += 8;
  }
}

}  // namespace

void FillRaster(Raster& raster, uint8_t colour) {
  std::memset(raster.pixels, colour, sizeof raster.pixels);
}

void PlotPixel(Raster& raster, int x, int y, uint8_t colour) {
  if (OnScreen(x, y)) raster.pixels[y][x] = colour;
}

void PlotLine(Raster& raster, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  uint8_t* pixels = raster.pixels[0];
  WalkLine(x1, y1, x2, y2, [pixels, colour](int at) { pixels[at] = colour; });
}

void CopyLine(Raster& to, const Raster& from, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
              const Raster* below) {
  uint8_t* pixels = to.pixels[0];
  const uint8_t* source = from.pixels[0];
  if (!below) {
    WalkLine(x1, y1, x2, y2, [pixels, source](int at) { pixels[at] = source[at]; });
    return;
  }
  const uint8_t* under = below->pixels[0];
  WalkLine(x1, y1, x2, y2,
           [pixels, source, under](int at) { pixels[at] = source[at] ? source[at] : under[at]; });
}

void PlotCircle(Raster& raster, int cx, int cy, int radius, uint8_t colour) {
  // Midpoint circle, eight-way symmetric, its branch-free decision flipping
  // often; a circle wholly on screen checks no pixel.
  const bool whole = OnScreen(cx - radius, cy - radius) && OnScreen(cx + radius, cy + radius);
  auto plot = [&](int x, int y) {
    if (whole || OnScreen(x, y)) raster.pixels[y][x] = colour;
  };
  for (int x = radius, y = 0, error = 1 - radius; x >= y;) {
    plot(cx + x, cy + y), plot(cx - x, cy + y), plot(cx + x, cy - y), plot(cx - x, cy - y);
    plot(cx + y, cy + x), plot(cx - y, cy + x), plot(cx + y, cy - x), plot(cx - y, cy - x);
    ++y;
    const bool inward = error >= 0;
    x -= inward;
    error += 2 * (y - (inward ? x : 0)) + 1;
  }
}

void PlotEllipse(Raster& raster, int cx, int cy, int startAngle, int endAngle, int xRadius,
                 int yRadius, uint8_t colour) {
  // A flat ellipse is the segment through its centre: the midpoint walk
  // below never leaves x = 0 when there is no height.
  // A whole ellipse wholly on screen checks no pixel.
  const bool whole = startAngle == 0 && endAngle == 360 && OnScreen(cx - xRadius, cy - yRadius) &&
                     OnScreen(cx + xRadius, cy + yRadius);
  auto plotFour = [&](long long x, long long y) {
    for (const auto& p : {std::pair{x, y}, {-x, y}, {x, -y}, {-x, -y}})
      if (whole)
        raster.pixels[cy + p.second][cx + p.first] = colour;
      else if (InArc(static_cast<int>(p.first), static_cast<int>(p.second), startAngle, endAngle))
        PlotPixel(raster, static_cast<int>(cx + p.first), static_cast<int>(cy + p.second), colour);
  };
  if (yRadius == 0) {
    for (int x = 0; x <= xRadius; ++x) plotFour(x, 0);
    return;
  }
  // Midpoint ellipse in integers (decision values scaled by 4).
  const long long a2 = static_cast<long long>(xRadius) * xRadius;
  const long long b2 = static_cast<long long>(yRadius) * yRadius;
  long long x = 0, y = yRadius;
  long long dx = 0, dy = 2 * a2 * y;
  long long d = 4 * b2 - 4 * a2 * yRadius + a2;
  while (dx < dy) {
    plotFour(x, y);
    ++x;
    dx += 2 * b2;
    const bool down = d >= 0;  // decisions without branches, as for circles
    y -= down;
    dy -= down ? 2 * a2 : 0;
    d += 4 * (dx + b2 - (down ? dy : 0));
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    plotFour(x, y);
    --y;
    dy -= 2 * a2;
    const bool across = d <= 0;
    x += across;
    dx += across ? 2 * b2 : 0;
    d += 4 * (a2 - dy + (across ? dx : 0));
  }
}

void PlotText(Raster& raster, int x, int y, const std::string& text, uint8_t colour) {
  WalkText(x, y, text, [&](int px, int py) { PlotPixel(raster, px, py, colour); });
}

void CopyText(Raster& to, const Raster& from, int x, int y, const std::string& text,
              const Raster* below) {
  WalkText(x, y, text, [&](int px, int py) {
    if (!OnScreen(px, py)) return;
    const uint8_t pixel = from.pixels[py][px];
    to.pixels[py][px] = pixel || !below ? pixel : below->pixels[py][px];
  });
}

PixelBox ConicBox(int x1, int y1, double x2, double y2, int axis) {
  PixelBox box;
  const double c = x2 - x1, d = y2 - y1;
  if (c * c + d * d < static_cast<double>(axis) * axis) {
    // The ellipse lies within half the axis of its centre, midway between
    // the foci; two pixels more keep the box's own pairs off it.
    const double half = axis / 2.0 + 2;
    const double cx = x1 + c / 2, cy = y1 + d / 2;
    box.Add(static_cast<int>(std::floor(cx - half)), static_cast<int>(std::floor(cy - half)),
            static_cast<int>(std::ceil(cx + half)), static_cast<int>(std::ceil(cy + half)));
  } else {
    box.Whole();
  }
  return box;
}

// The curve f = 0 within `box`, row by row: `fill(y, f, pixels)` works f
// out along row y and sets the pixels the curve passes between there; then
// of each pair stacked on rows y - 1 and y that f changes sign between, the
// one with the smaller |f| is set. `box` is not empty.
template <class Fill>
void PlotCurve(Raster& raster, const PixelBox& box, uint8_t colour, Fill fill) {
  double rows[2][kScreenWidth];
  double* above = rows[0];
  double* row = rows[1];
  fill(box.top, above, raster.pixels[box.top]);
  for (int y = box.top + 1; y <= box.bottom; ++y) {
    fill(y, row, raster.pixels[y]);
    for (int x = box.left; x <= box.right; ++x) {
      if ((above[x] < 0) == (row[x] < 0)) continue;
      if (std::fabs(above[x]) <= std::fabs(row[x]))
        raster.pixels[y - 1][x] = colour;
      else
        raster.pixels[y][x] = colour;
    }
    std::swap(above, row);
  }
}

void PlotConic(Raster& raster, int x1, int y1, double x2, double y2, int axis, uint8_t colour) {
  // r1^2 - r2^2 = 2cu + 2dv - c^2 - d^2 is linear, so f = (r1^2 - r2^2 - a^2)^2
  // - 4 a^2 r2^2, zero just where r1 = |r2 +- a|, is worked out at each pixel in
  // doubles (the same on every target); neighbours of differing sign have the
  // curve between them.
  const PixelBox box = ConicBox(x1, y1, x2, y2, axis);
  const double c = x2 - x1, d = y2 - y1, a = axis;
  if (box.Empty() || c * c + d * d == a * a) return;
  const double offset = c * c + d * d + a * a;
  const double scale = 4 * a * a;
  PlotCurve(raster, box, colour, [&](int y, double* row, uint8_t* pixels) {
    const double v = y - y1;
    const double hRow = 2 * d * v - offset;
    const double dv = v - d;
    const double dv2 = dv * dv;
    for (int x = box.left; x <= box.right; ++x) {
      const double u = x - x1;
      const double h = hRow + 2 * c * u;
      const double du = u - c;
      row[x] = h * h - scale * (du * du + dv2);
    }
    for (int x = box.left; x < box.right; ++x)
      if ((row[x] < 0) != (row[x + 1] < 0))
        pixels[std::fabs(row[x]) <= std::fabs(row[x + 1]) ? x : x + 1] = colour;
  });
}

PixelBox ParabolaBox(double fy, int directrixY) {
  PixelBox box;
  if (fy == directrixY) return box;
  // The vertex lies midway between the focus and the directrix; the curve
  // opens away from the directrix. A pixel more keeps the vertex's pairs in.
  const double vertex = (fy + directrixY) / 2;
  if (fy < directrixY)
    box.Add(0, 0, kScreenWidth - 1, static_cast<int>(std::ceil(vertex)) + 1);
  else
    box.Add(0, static_cast<int>(std::floor(vertex)) - 1, kScreenWidth - 1, kScreenHeight - 1);
  return box;
}

void PlotParabola(Raster& raster, double fx, double fy, int directrixY, uint8_t colour) {
  // f = (x - fx)^2 + k (2y - fy - directrixY), k = directrixY - fy, is 0
  // where both distances agree. Of each pair it changes sign between, the
  // pixel within half a pixel of the crossing is set: down a column f is
  // linear (the smaller |f|), along a row the crossing is fx -+ sqrt(...).
  const PixelBox box = ParabolaBox(fy, directrixY);
  if (box.Empty()) return;
  const double k = directrixY - fy;
  PlotCurve(raster, box, colour, [&](int y, double* row, uint8_t* pixels) {
    const double across = k * (2.0 * y - fy - directrixY);
    for (int x = box.left; x <= box.right; ++x) row[x] = (x - fx) * (x - fx) + across;
    const double reach = across < 0 ? std::sqrt(-across) : 0;
    for (int x = box.left; x < box.right; ++x)
      if ((row[x] < 0) != (row[x + 1] < 0)) {
        const double left = fx - reach;
        const double crossing = left >= x && left <= x + 1 ? left : fx + reach;
        pixels[crossing - x <= 0.5 ? x : x + 1] = colour;
      }
  });
}
