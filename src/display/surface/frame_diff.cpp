#include "display/surface/frame_diff.h"

const FrameChanges& ChangeFinder::Find(const Raster& now, const PixelBox& touched) {
  PixelBox& box = changes_.box;
  box = PixelBox();
  changes_.pixels.clear();
  ForEachChangedPixel(now, before_, touched, [&](int x, int y, uint8_t value) {
    changes_.pixels.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), value});
    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
  });
  if (!changes_.pixels.empty()) box.top = changes_.pixels.front().y, box.bottom = changes_.pixels.back().y;
  return changes_;
}
