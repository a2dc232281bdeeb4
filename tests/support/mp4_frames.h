// Exported MP4 files read back through libavformat and libavcodec (FFmpeg's
// own H.264 decoder, not the encoder that wrote them), frame by frame in
// the order shown, each turned into RGB as the stream's colour description
// says (each colour sample under its 2 x 2 pixels, as players show them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

struct Mp4Stream {
  std::string codec;     // the decoder's name: "h264"
  std::string profile;   // "High"
  std::string pixelFormat;  // "yuv420p"
  int width = 0, height = 0;
  int level = 0;            // H.264's level times ten: 51 for 5.1
  bool indexFirst = false;  // the moov box comes before the mdat box
  int64_t durationMs = 0;   // the stream's, from its first frame's start to its end
};

struct Mp4Frame {
  int64_t startMs = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
};

class Mp4Reader {
 public:
  Mp4Reader() = default;
  Mp4Reader(const Mp4Reader&) = delete;
  Mp4Reader& operator=(const Mp4Reader&) = delete;
  ~Mp4Reader();

  // False when the file is missing or holds no video stream that decodes.
  bool Open(const std::string& path);
  const Mp4Stream& stream() const { return stream_; }
  // The next frame; false after the last one (or on a decoding failure,
  // which sets failed()).
  bool Next(Mp4Frame& frame);
  bool failed() const { return failed_; }

 private:
  bool Receive(Mp4Frame& frame);

  Mp4Stream stream_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVPacket* packet_ = nullptr;
  int index_ = -1;
  double tick_ = 0;  // ms per time-base unit
  bool draining_ = false;
  bool failed_ = false;
};
