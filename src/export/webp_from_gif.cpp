#include "export/webp_from_gif.h"

#include "export/gif_export.h"

// Every image but the last is a frame shown for its delay; the last is the
// final picture, which the WebP export holds as long as the GIF does.
bool WebpFromGif::Step(int count, std::string& error) {
  for (; count > 0 && webp_ && Done() < Images(); --count) {
    int delay = 0;
    if (!Draw(delay)) {
      error = "cannot read " + gifPath_ + ": its image " + std::to_string(Done() + 1) + " is damaged";
      webp_.reset();
      return false;
    }
    const FrameChanges& changes = changes_->Find(*raster_, raster_->touched);
    if (Done() < Images()) {
      webp_->OnDelay(*raster_, changes, delay * kMillisecondsPerGifUnit);
      continue;
    }
    const bool written = webp_->OnFinal(*raster_, changes, error);
    webp_.reset();
    return written;
  }
  if (!webp_ && Done() < Images()) {
    error = "the WebP was given up";
    return false;
  }
  return true;
}
