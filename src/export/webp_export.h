// The run as an animated WebP: the GIF's frames, lossless, blended over the
// frame before, so they decode to the GIF's pixels in a smaller file; written
// as they come, the file put in place whole or not at all.
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"

// `scale`: each picture pixel written as a scale x scale block (1 to 8).
std::unique_ptr<SurfaceRecorder> MakeWebpRecorder(const std::string& path, int scale = 1);
