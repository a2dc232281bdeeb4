// The run as an animated WebP: the same frames as the GIF export (one image
// per frame as it is shown during the pause, then the final picture held a
// few seconds, looping for ever), each stored lossless. Every frame after
// the first holds only the rectangle that changed, unchanged pixels in it
// transparent and blended over the frame before, so the pictures decoded are
// the GIF's pixel for pixel, in a smaller file. The frames are encoded as
// they come and written as soon as they are; the file is put in place whole
// or not at all when the run ends.
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"

// `scale`: each picture pixel written as a scale x scale block (1 to 8).
std::unique_ptr<SurfaceRecorder> MakeWebpRecorder(const std::string& path, int scale = 1);
