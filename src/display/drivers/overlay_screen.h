// The picture with the overlay over it, for drivers that draw the overlay:
// a copy of the picture with the boxes, a box drawn again only where the
// picture under it changed; without an overlay, the picture itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "display/graphics.h"

class OverlayScreen {
 public:
  // What the screen is to show for `raster`, whose pixels outside
  // `changed` are those of the raster last composed; `changed` widened by
  // what the overlay changed, and `overlaid` (if given) set to where the
  // overlay alone changed the screen.
  const Raster& Compose(const Raster& raster, PixelBox& changed, PixelBox* overlaid = nullptr);
  // What lies over the picture from the next Compose on; a notice given
  // shows from `nowMs`. True when what is seen changes.
  bool Set(const Overlay& overlay, double nowMs);
  // True when the overlay changed by itself: the notice's time ran out by
  // `nowMs`, or full screen came or went (the caption shows in it).
  bool Update(double nowMs, bool fullScreen);

  // The entries packed onto lines of at most `width` characters, three
  // spaces apart; an entry breaks only where it is longer than a line.
  static std::vector<std::string> Wrap(const std::vector<std::string>& entries, size_t width);
  // The overlay's boxes of text, in picture pixels, for tests.
  struct Box {
    PixelBox box;
    int textX, textY;
    std::string text;
    uint8_t colour;
  };
  const std::vector<Box>& Boxes() const { return boxes_; }

 private:
  bool Layout();  // true when the boxes changed

  std::unique_ptr<Raster> composed_ = std::make_unique<Raster>();
  bool composedOk_ = false;  // composed_ is the picture with the boxes over it
  Overlay overlay_;
  bool fullScreen_ = false;
  double noticeEndMs_ = 0;
  std::vector<Box> boxes_;
  PixelBox stale_;  // where boxes were or are to be: taken from the picture again
};
