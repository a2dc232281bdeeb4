// The picture as the page's canvas takes it: four bytes a pixel (red,
// green, blue, opaque alpha), row by row, kept up to date from the raster
// through the pixels that changed, so that the page is handed the one
// rectangle that changed instead of the whole picture at every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/graphics.h"

class CanvasImage {
 public:
  CanvasImage();
  // Brings the image up to `raster` and returns the rectangle that changed
  // since the last call (the whole picture the first time, or when the
  // palette's colour 0 changed); empty when nothing did. Only `changed` is
  // looked at, so every pixel changed since the last call must lie inside
  // it.
  PixelBox Update(const Raster& raster, const PixelBox& changed);
  const uint8_t* Rgba() const { return rgba_.data(); }
  // The colour indexes the image shows; null before the first Update.
  const Raster* Shown() const { return blank_ ? nullptr : shown_.get(); }

 private:
  void SetPixel(int x, int y, uint8_t index);

  std::vector<uint8_t> rgba_;
  std::unique_ptr<Raster> shown_;  // the colour indexes the image shows
  uint8_t background_ = 0;
  bool blank_ = true;  // nothing shown yet
};
