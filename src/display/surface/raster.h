// Rasterisation onto a Raster: pure functions, no state. The same call with
// the same arguments always sets the same pixels, which is what lets the
// program erase a figure by drawing it again in colour 0. Pixels outside the
// screen are skipped.
#pragma once

#include <cstdint>
#include <string>

#include "display/graphics.h"

void FillRaster(Raster& raster, uint8_t colour);
void PlotPixel(Raster& raster, int x, int y, uint8_t colour);
void PlotLine(Raster& raster, int x1, int y1, int x2, int y2, uint8_t colour);
// The pixels PlotLine would set, each copied from `from` instead.
void CopyLine(Raster& to, const Raster& from, int x1, int y1, int x2, int y2);
void PlotCircle(Raster& raster, int x, int y, int radius, uint8_t colour);
// Angles in degrees, counter-clockwise from 3 o'clock; 0 to 360 is whole.
void PlotEllipse(Raster& raster, int x, int y, int startAngle, int endAngle, int xRadius,
                 int yRadius, uint8_t colour);
// 8 x 8 characters, top-left corner at (x, y); only the set bits are drawn.
void PlotText(Raster& raster, int x, int y, const std::string& text, uint8_t colour);
