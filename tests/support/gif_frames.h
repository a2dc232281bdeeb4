// Animated GIF files read back through giflib, and the pictures a viewer
// shows from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/graphics.h"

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

// Reads every image with its control block; false when the file is
// missing or not a GIF. Checks on the way that no image has a palette of
// its own and that none asks to be disposed of.
bool ReadGif(const std::string& path, Gif& gif);

// The pictures a viewer shows, one after another: each image over the one
// before, its transparent pixels letting the earlier ones through.
template <typename Visit>
void Compose(const Gif& gif, Visit visit) {
  std::vector<uint8_t> canvas(static_cast<size_t>(gif.width) * gif.height, 0);
  for (size_t i = 0; i < gif.images.size(); ++i) {
    const GifImage& image = gif.images[i];
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        uint8_t pixel = image.bits[static_cast<size_t>(y) * image.width + x];
        if (pixel != image.transparent)
          canvas[static_cast<size_t>(image.top + y) * gif.width + image.left + x] = pixel;
      }
    visit(i, canvas);
  }
}

