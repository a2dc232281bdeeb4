// The WebP export made afterwards from the run's GIF, the same pictures and
// delays, so the file is the run's; a few images a step keep a page responsive.
// The GIF is read back image by image, each over the one before,
// only what the GIF export writes, one global table, no local ones, not interlaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "display/surface/frame_diff.h"

class WebpFromGif {
 public:
  // Reads the GIF; false (with `error` set) when it cannot be read or is not such a GIF.
  bool Open(const std::string& gifPath, const std::string& webpPath, std::string& error);
  int Images() const { return static_cast<int>(images_.size()); }
  int Done() const { return next_; }
  // Converts up to `count` more images; once the last is done the WebP is
  // written (whole or not at all). False (with `error` set) on a fault.
  bool Step(int count, std::string& error);

 private:
  bool FindImages();
  // Draws the next image over the one before, setting `raster_->touched` and
  // `delay` (hundredths of a second). False when damaged.
  bool Draw(int& delay);

  struct Image {
    size_t data;  // where its LZW data starts (the minimum code size)
    int left, top, width, height, delay, transparent;
  };

  std::string gifPath_;
  std::vector<uint8_t> bytes_;
  std::vector<Image> images_;
  int next_ = 0;            // the image Draw reads next
  std::vector<uint8_t> pixels_;  // one image's indexes, row by row
  std::unique_ptr<SurfaceRecorder> webp_;
  std::unique_ptr<Raster> raster_ = std::make_unique<Raster>();
  // The GIF gives each picture, not its changes: worked out against the one before.
  std::unique_ptr<ChangeFinder> changes_ = std::make_unique<ChangeFinder>();
};
