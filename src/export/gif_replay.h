// The GIF export's file read back image by image, each over the one before, so the
// page makes the WebP afterwards, not while the animation runs. Only what the GIF
// export writes is read: one global table, no local ones, not interlaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/graphics.h"

class GifReplay {
 public:
  // False (with `error` set) when it cannot be read or is not such a GIF.
  bool Open(const std::string& path, std::string& error);
  int Images() const { return static_cast<int>(images_.size()); }
  int Next() const { return next_; }  // the image Draw reads next
  // Draws the next image over `raster`, which holds the one before; sets
  // `raster.touched` and `delay` (hundredths of a second). False when damaged.
  bool Draw(Raster& raster, int& delay);

 private:
  bool FindImages();

  struct Image {
    size_t data;  // where its LZW data starts (the minimum code size)
    int left, top, width, height, delay, transparent;
  };

  std::vector<uint8_t> bytes_;
  std::vector<Image> images_;
  uint8_t background_ = 0;  // the palette entry the table's first colour is
  int next_ = 0;
  std::vector<uint8_t> pixels_;  // one image's indexes, row by row
};
