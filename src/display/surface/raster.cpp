#include "display/surface/raster.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

// Printable ASCII (32..126), 8 rows a glyph, bit 7 the leftmost pixel;
// converted at build time from a console font.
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

[[gnu::always_inline]] inline void PlotFour(Raster& raster, int cx, int cy, int x, int y, int startAngle, int endAngle,
              uint8_t colour) {
  if (startAngle == 0 && endAngle == 360 && x <= cx && y <= cy &&
      cx + x < kScreenWidth && cy + y < kScreenHeight) {  // whole and on screen
    uint8_t* below = raster.pixels[cy + y];
    uint8_t* above = raster.pixels[cy - y];
    below[cx + x] = below[cx - x] = above[cx + x] = above[cx - x] = colour;
    return;
  }
  const int offsets[4][2] = {{x, y}, {-x, y}, {x, -y}, {-x, -y}};
  for (const auto& offset : offsets) {
    if (InArc(offset[0], offset[1], startAngle, endAngle))
      PlotPixel(raster, cx + offset[0], cy + offset[1], colour);
  }
}

}  // namespace

void FillRaster(Raster& raster, uint8_t colour) {
  std::memset(raster.pixels, colour, sizeof raster.pixels);
}

void PlotPixel(Raster& raster, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  raster.pixels[y][x] = colour;
}

namespace {

// floor(n / d) for 0 <= n < 2^20 and 0 < d <= 2^12 as (n * Reciprocal(d))
// >> 32: the reciprocal rounded up is off by less than d parts in 2^32,
// too little to reach the next whole number (Granlund and Montgomery).
uint64_t Reciprocal(int d) { return ((uint64_t{1} << 32) + static_cast<uint64_t>(d) - 1) / d; }

// Bresenham, both ends included, always walked from the first end; `plot`
// is handed each pixel's offset from the raster's first pixel. Drawing and
// restoring share the walk, so they touch exactly the same pixels.
template <typename Plot>
[[gnu::always_inline]] inline void WalkLine(int x1, int y1, int x2, int y2, Plot plot) {
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  if (OnScreen(x1, y1) && OnScreen(x2, y2)) {
    // Every pixel lies between the ends: no clipping. The walk below steps
    // along the longer axis at every pixel and along the shorter one after
    // step i exactly floor((2 i short + long) / (2 long)) times: its error
    // test, summed up. Taken that way every pixel is found on its own, from
    // one running sum, instead of each decision waiting for the last.
    const int start = y1 * kScreenWidth + x1;
    const int stepY = sy * kScreenWidth;
    const bool across = dx >= -dy;  // x is the longer axis
    const int lengthLong = across ? dx : -dy;
    const int lengthShort = across ? -dy : dx;
    if (lengthLong == 0) {
      plot(start);
      return;
    }
    const uint64_t reciprocal = Reciprocal(2 * lengthLong);
    const uint64_t sumStep = static_cast<uint64_t>(2 * lengthShort) * reciprocal;
    uint64_t sum = static_cast<uint64_t>(lengthLong) * reciprocal;
    // One loop for each way of stepping, so that the step is a constant or
    // a plain add in each.
    auto walk = [&](int stepLong, auto shortOffset) {
      // Two pixels a turn, each from a sum of its own, in the same order:
      // the loop's own work, shared by two pixels, was a good part of a
      // pixel's (four a turn gained nothing more).
      const int pairs = (lengthLong + 1) / 2;
      const int end = start + 2 * pairs * stepLong;
      const uint64_t twoSteps = 2 * sumStep;
      uint64_t second = sum + sumStep;
      int along = start;
      for (; along != end; along += 2 * stepLong) {
        plot(along + shortOffset(static_cast<int>(sum >> 32)));
        plot(along + stepLong + shortOffset(static_cast<int>(second >> 32)));
        sum += twoSteps;
        second += twoSteps;
      }
      if ((lengthLong + 1) % 2) plot(along + shortOffset(static_cast<int>(sum >> 32)));
    };
    if (across)
      walk(sx, [stepY](int steps) { return steps * stepY; });
    else if (sx > 0)
      walk(stepY, [](int steps) { return steps; });
    else
      walk(stepY, [](int steps) { return -steps; });
    return;
  }
  for (;;) {
    if (OnScreen(x1, y1)) plot(y1 * kScreenWidth + x1);
    if (x1 == x2 && y1 == y2) return;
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

}  // namespace

void PlotLine(Raster& raster, int x1, int y1, int x2, int y2, uint8_t colour) {
  uint8_t* pixels = raster.pixels[0];
  WalkLine(x1, y1, x2, y2, [pixels, colour](int at) { pixels[at] = colour; });
}

void CopyLine(Raster& to, const Raster& from, int x1, int y1, int x2, int y2, const Raster* below) {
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
  // Midpoint circle, eight-way symmetric; the aspect ratio is 1:1. The
  // decision is taken without a branch: it flips often.
  int x = radius, y = 0, error = 1 - radius;
  if (OnScreen(cx - radius, cy - radius) && OnScreen(cx + radius, cy + radius)) {
    uint8_t* centre = &raster.pixels[cy][cx];
    int rowY = 0, rowX = x * kScreenWidth;  // y and x rows away from the centre
    while (x >= y) {
      centre[rowY + x] = centre[rowY - x] = centre[-rowY + x] = centre[-rowY - x] = colour;
      centre[rowX + y] = centre[rowX - y] = centre[-rowX + y] = centre[-rowX - y] = colour;
      ++y;
      rowY += kScreenWidth;
      const bool inward = error >= 0;
      x -= inward;
      rowX -= inward ? kScreenWidth : 0;
      error += 2 * (y - (inward ? x : 0)) + 1;
    }
    return;
  }
  while (x >= y) {
    const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y},
                              {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) PlotPixel(raster, cx + p[0], cy + p[1], colour);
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
  if (yRadius == 0) {
    for (int x = 0; x <= xRadius; ++x) PlotFour(raster, cx, cy, x, 0, startAngle, endAngle, colour);
    return;
  }
  // Midpoint ellipse in integers (decision values scaled by 4).
  const long long a2 = static_cast<long long>(xRadius) * xRadius;
  const long long b2 = static_cast<long long>(yRadius) * yRadius;
  long long x = 0, y = yRadius;
  long long dx = 0, dy = 2 * a2 * y;
  long long d = 4 * b2 - 4 * a2 * yRadius + a2;
  while (dx < dy) {
    PlotFour(raster, cx, cy, static_cast<int>(x), static_cast<int>(y), startAngle, endAngle,
             colour);
    ++x;
    dx += 2 * b2;
    const bool down = d >= 0;  // decisions without branches, as for circles
    y -= down;
    dy -= down ? 2 * a2 : 0;
    d += 4 * (dx + b2 - (down ? dy : 0));
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    PlotFour(raster, cx, cy, static_cast<int>(x), static_cast<int>(y), startAngle, endAngle,
             colour);
    --y;
    dy -= 2 * a2;
    const bool across = d <= 0;
    x += across;
    dx += across ? 2 * b2 : 0;
    d += 4 * (a2 - dy + (across ? dx : 0));
  }
}

namespace {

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

void PlotConic(Raster& raster, int x1, int y1, double x2, double y2, int axis, uint8_t colour) {
  // With F1 at the origin, F2 = (c, d) and r1, r2 the distances to them,
  // r1^2 - r2^2 = 2cu + 2dv - c^2 - d^2 is linear in the point (u, v), and
  // the curve is f = (r1^2 - r2^2 - a^2)^2 - 4 a^2 r2^2 = 0, which holds
  // just where r1 = |r2 +- a|: r1 + r2 = a, or r1 - r2 = +-a. f is a
  // polynomial of the second degree; it is worked out at every pixel of the
  // box in doubles, the same on every target, and a pair whose signs differ
  // (0 counting as positive) has the curve between its centres.
  const PixelBox box = ConicBox(x1, y1, x2, y2, axis);
  const double c = x2 - x1, d = y2 - y1, a = axis;
  if (box.Empty() || c * c + d * d == a * a) return;
  const double offset = c * c + d * d + a * a;
  const double scale = 4 * a * a;
  double rows[2][kScreenWidth];
  double* above = rows[0];
  double* row = rows[1];
  for (int y = box.top; y <= box.bottom; ++y) {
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
    uint8_t* pixels = raster.pixels[y];
    for (int x = box.left; x < box.right; ++x)
      if ((row[x] < 0) != (row[x + 1] < 0))
        pixels[std::fabs(row[x]) <= std::fabs(row[x + 1]) ? x : x + 1] = colour;
    if (y > box.top) {
      uint8_t* pixelsAbove = raster.pixels[y - 1];
      for (int x = box.left; x <= box.right; ++x)
        if ((above[x] < 0) != (row[x] < 0)) {
          if (std::fabs(above[x]) <= std::fabs(row[x]))
            pixelsAbove[x] = colour;
          else
            pixels[x] = colour;
        }
    }
    std::swap(above, row);
  }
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
  // f = (x - fx)^2 + (y - fy)^2 - (y - directrixY)^2 = (x - fx)^2 + k (2y -
  // fy - directrixY), k = directrixY - fy: zero just where the distances to
  // the focus and to the directrix agree. The pairs are found as PlotConic
  // finds them; of each, the pixel whose centre is within half a pixel of
  // the crossing is set: down a column f is linear, so that is the one of
  // smaller |f|; along a row the crossing is fx -+ sqrt(-(f - (x - fx)^2)).
  const PixelBox box = ParabolaBox(fy, directrixY);
  if (box.Empty()) return;
  const double k = directrixY - fy;
  double rows[2][kScreenWidth];
  double* above = rows[0];
  double* row = rows[1];
  for (int y = box.top; y <= box.bottom; ++y) {
    const double across = k * (2.0 * y - fy - directrixY);
    for (int x = box.left; x <= box.right; ++x) row[x] = (x - fx) * (x - fx) + across;
    uint8_t* pixels = raster.pixels[y];
    const double reach = across < 0 ? std::sqrt(-across) : 0;
    for (int x = box.left; x < box.right; ++x)
      if ((row[x] < 0) != (row[x + 1] < 0)) {
        const double left = fx - reach;
        const double crossing = left >= x && left <= x + 1 ? left : fx + reach;
        pixels[crossing - x <= 0.5 ? x : x + 1] = colour;
      }
    if (y > box.top) {
      uint8_t* pixelsAbove = raster.pixels[y - 1];
      for (int x = box.left; x <= box.right; ++x)
        if ((above[x] < 0) != (row[x] < 0)) {
          if (std::fabs(above[x]) <= std::fabs(row[x]))
            pixelsAbove[x] = colour;
          else
            pixels[x] = colour;
        }
    }
    std::swap(above, row);
  }
}
