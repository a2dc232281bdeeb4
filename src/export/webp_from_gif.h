// The WebP export made afterwards from the run's GIF, the same pictures and
// delays, so the file is the run's; a few images a step keep a page responsive.
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"
#include "display/surface/frame_diff.h"
#include "export/gif_replay.h"

class WebpFromGif {
 public:
  // Reads the GIF; false (with `error` set) when it cannot be read.
  bool Open(const std::string& gifPath, const std::string& webpPath, std::string& error);
  int Images() const { return replay_.Images(); }
  int Done() const { return replay_.Next(); }
  // Converts up to `count` more images; once the last is done the WebP is
  // written (whole or not at all). False (with `error` set) on a fault.
  bool Step(int count, std::string& error);

 private:
  GifReplay replay_;
  std::string gifPath_;
  std::unique_ptr<SurfaceRecorder> webp_;
  std::unique_ptr<Raster> raster_ = std::make_unique<Raster>();
  // The GIF gives each picture, not its changes: worked out against the one before.
  std::unique_ptr<ChangeFinder> changes_ = std::make_unique<ChangeFinder>();
};
