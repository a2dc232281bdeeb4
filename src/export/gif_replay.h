// A GIF written by the GIF export read back image by image, each drawn over
// the picture before as a viewer shows it: the run's pictures again, in
// order, with their delays. The WebP of a run can then be made from its
// GIF afterwards (the page does, so that encoding costs nothing while the
// animation runs). Only what the GIF export writes is read: one global
// table of 16 colours and the transparent index, images without tables of
// their own, not interlaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/graphics.h"

class GifReplay {
 public:
  // Reads the file whole and finds its images; false (with `error` set)
  // when it cannot be read or is not such a GIF.
  bool Open(const std::string& path, std::string& error);
  int Images() const { return static_cast<int>(images_.size()); }
  int Next() const { return next_; }  // the image Draw reads next
  // Draws the next image over `raster` (which must hold the one before;
  // the first covers it whole, its colour 0 the table's first colour) and
  // sets `raster.touched` to the rectangle it covers and `delay` to its
  // delay in hundredths of a second. False when its data is damaged.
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
