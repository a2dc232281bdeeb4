// The animated WebP container written chunk by chunk as the frames come, so
// that nothing but the frame in hand is kept: the RIFF header, VP8X (the
// canvas and what the file uses), ANIM (background and loops), then one
// ANMF chunk a frame, each holding that frame's lossless image. The RIFF
// size and the VP8X flags are known only at the end and patched in then.
// The bytes are those libwebpmux lays out for the same frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// One frame's image as libwebp encodes it (a file of one lossless image)
// and its place on the canvas (even left and top), shown for
// `milliseconds`, drawn over the canvas before (`blend`) or replacing it.
struct WebpFramePlacement {
  const uint8_t* image = nullptr;
  size_t size = 0;
  int left = 0, top = 0;
  int milliseconds = 0;
  bool blend = false;
};

class WebpAnimationWriter {
 public:
  // Writes to `out`, which must allow seeking back.
  WebpAnimationWriter(FILE* out, int width, int height, uint32_t background, int loops)
      : out_(out), width_(width), height_(height), background_(background), loops_(loops) {}

  // Each returns "" when it worked, else why not (a write's failure: the
  // system's reason).
  std::string Add(const WebpFramePlacement& frame);
  // Patches the sizes and flags; the stream is left for its owner to flush.
  std::string Finish();

 private:
  std::string Begin();
  std::string Put(const void* bytes, size_t size);

  FILE* out_;
  int width_, height_;
  uint32_t background_;
  int loops_;
  bool begun_ = false;
  bool alpha_ = false;     // some frame has transparent pixels
  uint64_t written_ = 0;   // bytes so far
};
