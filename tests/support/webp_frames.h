// Animated WebP files read back through libwebp's demuxer: every frame as
// the canvas shows it; and the same frames put together again by
// libwebpmux, as a reference for the file's layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WebpAnimation {
  int width = 0, height = 0;
  int loopCount = -1;
  std::vector<std::vector<uint8_t>> frames;  // RGBA, width * height * 4 each
  std::vector<int> timestamps;               // ms at each frame's end
};

// False when the file is missing or not an animated WebP that decodes.
bool ReadWebpAnimation(const std::string& path, WebpAnimation& animation);

// The file's frames (their images, places, durations and blending), its
// canvas and its animation's background and loops, handed to libwebpmux
// one by one and assembled: the file libwebpmux writes for that animation.
// False when the file cannot be read or taken apart.
bool AssembleWithLibwebpmux(const std::string& path, std::string& assembled);
