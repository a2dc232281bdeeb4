// The run as an H.264 video in an MP4 file, for slides and phones: the
// GIF's frames, each shown for its pause (the GIF's delays, in the same
// hundredths of a second), then the final picture held as long. Each
// picture pixel becomes a block of scale x scale pixels; at an even scale
// every sample of yuv420p's half-size colour planes covers one picture
// pixel alone, so one-pixel lines keep their colour. Frames are encoded by
// libx264 through libavcodec as they come; the file, its index put before
// the frames so that players start before it is loaded, is written whole
// or not at all.
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"

// Picture pixels are 2 x 2 blocks unless asked otherwise.
constexpr int kMp4DefaultScale = 2;
// The largest scale whose video stays within H.264 level 5.1, what phones
// and tablets play, at the animation's usual pace (2560 x 1920 at 50 frames
// a second).
constexpr int kMp4LargestScale = 4;

// Why this build refuses an MP4, or null when it makes them: FFmpeg is not
// built for Windows.
#ifdef _WIN32
inline constexpr const char* kMp4Unavailable = "MP4 is not available on Windows";
#else
inline constexpr const char* kMp4Unavailable = nullptr;
#endif

std::unique_ptr<SurfaceRecorder> MakeMp4Recorder(const std::string& path,
                                                 int scale = kMp4DefaultScale);
