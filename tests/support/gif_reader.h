// Exported GIFs read back with giflib (an independent decoder), and the
// pictures a viewer shows from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/graphics.h"

// The index the exporter writes for pixels that did not change.
constexpr int kTransparentIndex = 16;

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = -1;         // hundredths of a second; -1 without a control block
  int transparent = -1;   // the transparent index, or -1
  std::vector<uint8_t> bits;
};

struct Gif {
  int width = 0, height = 0;
  std::vector<Rgb> palette;
  bool loopsForever = false;
  std::vector<GifImage> images;
};

// False when the file is missing or not a GIF with a global palette. Adds a
// test failure for what every export must hold: one palette for the whole
// run, images drawn over what was there (no disposal).
bool ReadGif(const std::string& path, Gif& gif);

// Calls visit(i, canvas) with the picture a viewer shows after image i:
// each image over the one before, its transparent pixels letting the
// earlier ones through.
void Compose(const Gif& gif,
             const std::function<void(size_t, const std::vector<uint8_t>&)>& visit);
std::vector<uint8_t> LastPicture(const Gif& gif);
