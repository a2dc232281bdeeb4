// The animated WebP container written frame by frame, sizes and flags patched
// in at the end, so only the frame in hand is kept; the bytes are libwebpmux's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "export/webp_encoder.h"

class WebpAnimationWriter {
 public:
  // Writes to `out`, which must allow seeking back; looping for ever over black.
  WebpAnimationWriter(FILE* out, int width, int height)
      : out_(out), width_(width), height_(height) {}

  // Each returns "" when it worked, else why not. `frame` is encoded, at an even place.
  std::string Add(const WebpFrame& frame);
  // After an Add, patches the sizes and flags; the stream is left for its owner to flush.
  std::string Finish();

 private:
  std::string Begin();  // the header, unless written
  std::string Put(const void* bytes, size_t size);

  FILE* out_;
  int width_, height_;
  bool alpha_ = false;     // some frame has transparent pixels
  uint64_t written_ = 0;   // bytes so far
};
