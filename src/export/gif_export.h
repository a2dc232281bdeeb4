// The run as an animated GIF: one image per frame as it is shown during the
// pause, then the final picture, held a few seconds; the animation loops.
// Pixel values are the colour indexes, with the palette as displayed (index
// 0 as the background). Every image after the first holds only the
// rectangle that changed, unchanged pixels in it transparent, so a whole
// turn stays small. Images are encoded as they come (only the previous one
// is kept) into a file that is written whole or not at all.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "display/graphics.h"

// Shortest frame delay written, in hundredths of a second: viewers slow
// shorter ones down.
constexpr int kGifMinDelay = 2;
// How long the final picture is held before the animation starts again.
constexpr int kGifFinalHold = 300;
// The GIF's unit of delay, in milliseconds.
constexpr int kMillisecondsPerGifUnit = 10;

// A frame's pause as the GIF writes it, in its units: the WebP and the MP4
// take their frames' times from this too, so that all three keep the same
// pace.
inline int GifDelay(double milliseconds) {
  const double units = std::round(milliseconds / kMillisecondsPerGifUnit);
  return units < kGifMinDelay ? kGifMinDelay : units > 65535 ? 65535 : static_cast<int>(units);
}

// `scale`: each picture pixel written as a scale x scale block (1 to 8).
std::unique_ptr<SurfaceRecorder> MakeGifRecorder(const std::string& path, int scale = 1);
