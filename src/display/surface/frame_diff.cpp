#include "display/surface/frame_diff.h"

const FrameChanges& ChangeFinder::Find(const Raster& now, const PixelBox& touched) {
  changes_.box = PixelBox();
  changes_.pixels.clear();
  ForEachChangedPixel(now, before_, touched, [&](int x, int y, uint8_t value) {
    changes_.pixels.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), value});
    changes_.box.Add(x, y, x, y);
  });
  return changes_;
}
