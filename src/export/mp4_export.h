// The run as an H.264 MP4 for slides and phones, the GIF's frames and delays;
// at an even scale a colour sample covers one pixel, so thin lines keep their colour.
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"

// Picture pixels are 2 x 2 blocks unless asked otherwise.
constexpr int kMp4DefaultScale = 2;
// The largest scale within H.264 level 5.1, which phones and tablets play.
constexpr int kMp4LargestScale = 4;

// Why this build refuses an MP4 (FFmpeg is not built for Windows), or null.
#ifdef _WIN32
inline constexpr const char* kMp4Unavailable = "MP4 is not available on Windows";
#else
inline constexpr const char* kMp4Unavailable = nullptr;
#endif

std::unique_ptr<SurfaceRecorder> MakeMp4Recorder(const std::string& path,
                                                 int scale = kMp4DefaultScale);
