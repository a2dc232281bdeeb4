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
// The pixels PlotLine would set, each taken from `underlay` instead.
void RestoreLine(Raster& raster, const Raster& underlay, int x1, int y1, int x2, int y2);
// RestoreLine from an underlay of colour indices (0 to 15) that also notes
// each byte it puts back off colour 0, in `noted`, kNotedSize bytes each:
// the pixel's offset from the first above the byte's four bits. Writes one
// byte past the last; returns how many it noted (at most kScreenWidth).
constexpr int kNotedSize = 3;
int RestoreLineNoting(Raster& raster, const Raster& underlay, int x1, int y1, int x2, int y2,
                      uint8_t* noted);
// PlotLine, and then the `count` pixels noted in `put`; reads one byte past
// the last.
void PlotLineThenPut(Raster& raster, int x1, int y1, int x2, int y2, uint8_t colour,
                     const uint8_t* put, int count);
// PlotLine that first keeps the byte under each pixel in `kept` and the
// pixel's offset in `keptAt`, in the walk's order; returns how many it kept
// (the pixels on the screen, at most kScreenWidth).
int PlotLineKeeping(Raster& raster, int x1, int y1, int x2, int y2, uint8_t colour,
                    uint8_t* kept, uint32_t* keptAt);
// Puts `underlay` back along a line that PlotLineKeeping drew in `colour`,
// from the kept bytes: where a byte is not `colour` it is what the underlay
// holds there (the caller knows), and the underlay is read only where it is.
void RestoreLineKept(Raster& raster, const Raster& underlay, int x1, int y1, int x2, int y2,
                     uint8_t colour, const uint8_t* kept);
void PlotCircle(Raster& raster, int x, int y, int radius, uint8_t colour);
// Angles in degrees, counter-clockwise from 3 o'clock; 0 to 360 is whole.
void PlotEllipse(Raster& raster, int x, int y, int startAngle, int endAngle, int xRadius,
                 int yRadius, uint8_t colour);
// 8 x 8 characters, top-left corner at (x, y); only the set bits are drawn.
void PlotText(Raster& raster, int x, int y, const std::string& text, uint8_t colour);
