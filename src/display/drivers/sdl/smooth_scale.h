// Bilinear scaling of 32-bit pixels (channels in any order), so the picture
// fills a screen of no whole multiple without uneven pixels; any part of the
// area scales on its own to the same pixels as scaling it all.
#pragma once

#include <cstdint>
#include <vector>

#include "display/graphics.h"

class SmoothScale {
 public:
  // The area `width` x `height` for a `sourceWidth` x `sourceHeight` picture.
  void Resize(int sourceWidth, int sourceHeight, int width, int height);
  // The part of the area whose pixels depend on the picture's pixels in
  // `source`; empty when none do.
  PixelBox Covering(const PixelBox& source) const;
  // The pixels of `part` of the area from the picture `source` (rows of
  // `sourceWidth` words), into `out`, the area's top-left pixel, whose
  // rows are `outPitch` words apart.
  void Scale(const uint32_t* source, const PixelBox& part, uint32_t* out, int outPitch) const;

 private:
  // Where a column or row of the area samples: between picture pixels
  // `first` and `first + 1`, `weight` / 256 of the way.
  struct Sample {
    int first;
    int weight;
  };
  static std::vector<Sample> Samples(int sourceSize, int size);

  int sourceWidth_ = 0;
  std::vector<Sample> columns_, rows_;
};
