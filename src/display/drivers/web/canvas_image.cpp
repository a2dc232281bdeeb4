#include "display/drivers/web/canvas_image.h"

#include <cstring>

#include "display/surface/frame_diff.h"

CanvasImage::CanvasImage()
    : rgba_(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4), shown_(std::make_unique<Raster>()) {}

void CanvasImage::SetPixel(int x, int y, uint8_t index) {
  const Rgb c = ShownPalette()[index == 0 ? background_ : index];
  uint8_t* at = &rgba_[(static_cast<size_t>(y) * kScreenWidth + x) * 4];
  at[0] = c.r;
  at[1] = c.g;
  at[2] = c.b;
  at[3] = 255;
}

PixelBox CanvasImage::Update(const Raster& raster, const PixelBox& changed) {
  PixelBox updated;
  if (blank_ || raster.background != background_) {
    // Every pixel of colour 0 takes another colour: the whole picture.
    blank_ = false;
    background_ = raster.background;
    shown_->background = background_;
    std::memcpy(shown_->pixels, raster.pixels, sizeof raster.pixels);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) SetPixel(x, y, raster.pixels[y][x]);
    updated.Whole();
    return updated;
  }
  ForEachChangedPixel(raster, *shown_, changed, [&](int x, int y, uint8_t index) {
    SetPixel(x, y, index);
    updated.Add(x, y, x, y);
  });
  return updated;
}
