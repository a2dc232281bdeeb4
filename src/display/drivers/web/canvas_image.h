// The picture as the page's canvas takes it: four bytes a pixel (red,
// green, blue, opaque alpha), row by row, kept up to date from the raster
// through the pixels the surface found changed, so that the page is handed
// the one rectangle that changed instead of the whole picture at every
// frame. It keeps the indexes it shows too, for a save of what is seen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/graphics.h"

class CanvasImage {
 public:
  CanvasImage();
  // Brings the image up to `raster` and returns the rectangle updated (the
  // whole picture the first time, or when the palette's colour 0 changed);
  // empty when nothing was. Only the pixels at `changes` and inside `area`
  // are looked at, so every pixel changed since the last call must be
  // among them.
  PixelBox Update(const Raster& raster, const std::vector<Change>& changes, const PixelBox& area);
  const uint8_t* Rgba() const { return rgba_.data(); }
  // The colour indexes the image shows; null before the first Update.
  const Raster* Shown() const { return blank_ ? nullptr : shown_.get(); }

 private:
  bool SetPixel(int x, int y, uint8_t index);

  std::vector<uint8_t> rgba_;
  std::unique_ptr<Raster> shown_;  // the colour indexes the image shows
  bool blank_ = true;  // nothing shown yet
};
