/*
 * Gathers one frame's changed pixels into a list, then grows a rectangle over the whole list,
 * earlier entries included.
 */
#include "display/surface/frame_diff.h"

void FindChanges(const Raster& now, Raster& before, const PixelBox& box,
                 std::vector<Change>& changes, PixelBox& rect) {
  ForEachChangedPixel(now, before, box, [&](int x, int y, uint8_t value) {
    changes.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), value});
  });
  for (const Change& c : changes) rect.Add(c.x, c.y, c.x, c.y);
}
