// Rasterisation without state: the same call sets the same pixels, so drawing
// again in colour 0 erases. Pixels off the screen are skipped.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "display/graphics.h"

void FillRaster(Raster& raster, uint8_t colour);
// Inline: the window's module has it without the program.
inline void CopyBox(Raster& to, const Raster& from, const PixelBox& box) {
  if (box.Empty()) return;
  const size_t width = static_cast<size_t>(box.right - box.left + 1);
  for (int y = box.top; y <= box.bottom; ++y) std::memcpy(&to.pixels[y][box.left], &from.pixels[y][box.left], width);
}
void PlotPixel(Raster& raster, int x, int y, uint8_t colour);
void PlotLine(Raster& raster, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
// PlotLine's pixels copied from `from`, or from `below` where `from` is 0.
void CopyLine(Raster& to, const Raster& from, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
              const Raster* below = nullptr);
void PlotCircle(Raster& raster, int x, int y, int radius, uint8_t colour);
// Angles in degrees, counter-clockwise from 3 o'clock; 0 to 360 is whole.
void PlotEllipse(Raster& raster, int x, int y, int startAngle, int endAngle, int xRadius,
                 int yRadius, uint8_t colour);
// The points whose distances to the foci add up to `axis` or differ by it;
// of two neighbours the curve runs between, the nearer by its equation is set
// (8-connected). Foci `axis` apart set nothing.
void PlotConic(Raster& raster, int x1, int y1, double x2, double y2, int axis, uint8_t colour);
// The pixels PlotConic looks at: about the ellipse, or the whole screen.
PixelBox ConicBox(int x1, int y1, double x2, double y2, int axis);
// The points as far from (fx, fy) as from the row `directrixY`, found as
// PlotConic finds its curve, each pixel set within half a pixel of it; a
// focus on the directrix gives nothing.
void PlotParabola(Raster& raster, double fx, double fy, int directrixY, uint8_t colour);
// The rows PlotParabola looks at, whole: from its vertex to the screen's edge.
PixelBox ParabolaBox(double fy, int directrixY);
// 8 x 8 characters, top-left corner at (x, y); only the set bits are drawn.
void PlotText(Raster& raster, int x, int y, const std::string& text, uint8_t colour);
// PlotText's pixels, copied as CopyLine copies.
void CopyText(Raster& to, const Raster& from, int x, int y, const std::string& text,
              const Raster* below = nullptr);
