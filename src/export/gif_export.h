// The run as a looping GIF: an image a frame, then the final picture held. Each image
// after the first holds only the rectangle that changed, unchanged pixels transparent,
// so a whole turn stays small; the file is written whole or not at all.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "display/graphics.h"

// In hundredths of a second: viewers slow shorter delays down.
constexpr int kGifMinDelay = 2;
constexpr int kGifFinalHold = 300;  // the final picture's, before it loops
constexpr int kMillisecondsPerGifUnit = 10;

// A pause in the GIF's units; the WebP and the MP4 take it too, to keep one pace.
inline int GifDelay(double milliseconds) {
  const double units = std::round(milliseconds / kMillisecondsPerGifUnit);
  return units < kGifMinDelay ? kGifMinDelay : units > 65535 ? 65535 : static_cast<int>(units);
}

// `scale`: each picture pixel written as a scale x scale block (1 to 8).
std::unique_ptr<SurfaceRecorder> MakeGifRecorder(const std::string& path, int scale = 1);
