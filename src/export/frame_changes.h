// What changed from one recorded image to the next, for the animated
// exports: each frame changes a few thousand pixels of 300,000.
#pragma once

#include <cstdint>
#include <vector>

#include "display/graphics.h"

// One pixel that differs from the image before.
struct Change {
  int16_t x, y;
  uint8_t value;
};

// Appends the pixels of `now` that differ from `before` within `box`, row by
// row and left to right; grows `rect` to hold them.
void FindChanges(const Raster& now, const Raster& before, const PixelBox& box,
                 std::vector<Change>& changes, PixelBox& rect);
