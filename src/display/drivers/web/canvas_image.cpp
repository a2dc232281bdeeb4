/*
 * Turns colour indexes into the canvas's bytes. A first or recoloured picture is converted whole,
 * any other one only at the pixels the caller names, and both ways end in SetPixel.
 */
#include "display/drivers/web/canvas_image.h"

#include <cstring>

CanvasImage::CanvasImage()
    : rgba_(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4), shown_(std::make_unique<Raster>()) {}

// False when it showed so already.
bool CanvasImage::SetPixel(int x, int y, uint8_t index) {
  const Rgb c = shown_->Shown(index);
  uint8_t* at = &rgba_[(static_cast<size_t>(y) * kScreenWidth + x) * 4];
  if (at[0] == c.r && at[1] == c.g && at[2] == c.b && at[3] == 255) return false;
  at[0] = c.r;
  at[1] = c.g;
  at[2] = c.b;
  at[3] = 255;
  return true;
}

PixelBox CanvasImage::Update(const Raster& raster, const std::vector<Change>& changes,
                             const PixelBox& area) {
  PixelBox updated;
  if (blank_ || raster.background != shown_->background) {
    // Every pixel of colour 0 takes another colour: the whole picture.
    blank_ = false;
    // Set before the loop, since SetPixel finds the colour of index 0 through it.
    shown_->background = raster.background;
    std::memcpy(shown_->pixels, raster.pixels, sizeof raster.pixels);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) SetPixel(x, y, raster.pixels[y][x]);
    updated.Whole();
    return updated;
  }
  // A pixel named by both the list and the area compares equal the second time and adds nothing to
  // the box.
  auto put = [&](int x, int y) {
    const uint8_t index = raster.pixels[y][x];
    shown_->pixels[y][x] = index;
    if (SetPixel(x, y, index)) updated.Add(x, y, x, y);
  };
  for (const Change& c : changes) put(c.x, c.y);
  // An empty area runs from row 480 to row -1, so the loop does not turn.
  for (int y = area.top; y <= area.bottom; ++y)
    for (int x = area.left; x <= area.right; ++x) put(x, y);
  return updated;
}
