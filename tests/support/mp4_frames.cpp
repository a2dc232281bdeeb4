/*
 * Decodes the video stream of an MP4 file into RGB pictures with start times in milliseconds. Open
 * has to succeed first: it sets up the demuxer, the decoder and the tick length that later times
 * are scaled by. Next then asks Receive for a finished picture and feeds the decoder packets until
 * one comes out or the input is used up. A failure noted on the way stays set and ends the
 * reading.
 */
#include "support/mp4_frames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Adding a half before the cast rounds to the nearest level: 127.6 becomes 128.1, then 128. Colour
// sums can leave 0..255, hence the clamp.
uint8_t Level(double value) {
  return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

// Where the file's top-level moov and mdat boxes start; -1 when missing.
void FindBoxes(const std::string& path, int64_t& moov, int64_t& mdat) {
  moov = mdat = -1;
  std::ifstream in(path, std::ios::binary);
  int64_t at = 0;
  unsigned char header[16];
  // Only box headers are read, each giving the distance to the next: a 32-byte box at 0 puts the
  // next header at 32.
  while (in.read(reinterpret_cast<char*>(header), 8)) {
    uint64_t size = (uint64_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
    // Size 1 means that the real size follows in eight more bytes. Size 0, a box reaching to the
    // end of the file, stops the walk below.
    if (size == 1 && in.read(reinterpret_cast<char*>(header + 8), 8)) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = (size << 8) | header[i];
    }
    if (std::memcmp(header + 4, "moov", 4) == 0) moov = at;
    if (std::memcmp(header + 4, "mdat", 4) == 0) mdat = at;
    if (size < 8) return;
    at += static_cast<int64_t>(size);
    in.seekg(at);
  }
}

}  // namespace

// FFmpeg's free functions accept pointers that are still null, so this also serves an Open that
// stopped halfway.
Mp4Reader::~Mp4Reader() {
  av_packet_free(&packet_);
  av_frame_free(&decoded_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
}

bool Mp4Reader::Open(const std::string& path) {
  av_log_set_level(AV_LOG_ERROR);
  if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(format_, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  index_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index_ < 0 || !decoder) return false;
  AVStream* stream = format_->streams[index_];
  codec_ = avcodec_alloc_context3(decoder);
  if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) return false;
  codec_->thread_count = 1;
  if (avcodec_open2(codec_, decoder, nullptr) < 0) return false;
  decoded_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!decoded_ || !packet_) return false;
  tick_ = 1000.0 * av_q2d(stream->time_base);
  stream_.codec = decoder->name;
  const char* profile = av_get_profile_name(decoder, stream->codecpar->profile);
  stream_.profile = profile ? profile : "";
  stream_.level = stream->codecpar->level;
  const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
  stream_.pixelFormat = format ? format : "";
  stream_.width = stream->codecpar->width;
  stream_.height = stream->codecpar->height;
  stream_.durationMs = std::llround(static_cast<double>(stream->duration) * tick_);
  int64_t moov, mdat;
  FindBoxes(path, moov, mdat);
  stream_.indexFirst = moov >= 0 && mdat >= 0 && moov < mdat;
  return true;
}

bool Mp4Reader::Receive(Mp4Frame& frame) {
  if (avcodec_receive_frame(codec_, decoded_) < 0) return false;
  if (decoded_->format != AV_PIX_FMT_YUV420P) {
    failed_ = true;
    return false;
  }
  const int width = decoded_->width, height = decoded_->height;
  // The luma weights of the colour space the stream names, studio or full
  // range as it says: each of R, G and B is a sum of one term for Y and one
  // or two for U and V.
  bool bt709 = decoded_->colorspace == AVCOL_SPC_BT709;
  bool bt601 = decoded_->colorspace == AVCOL_SPC_SMPTE170M || decoded_->colorspace == AVCOL_SPC_BT470BG;
  if (!bt709 && !bt601) {
    failed_ = true;  // a stream that does not say how its colours are made
    return false;
  }
  const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
  bool full = decoded_->color_range == AVCOL_RANGE_JPEG;
  const double yLow = full ? 0 : 16, yRange = full ? 255 : 219, cRange = full ? 255 : 224;
  double luma[256], redV[256], blueU[256], greenU[256], greenV[256];
  for (int i = 0; i < 256; ++i) {
    // In studio range Y 16 gives 0 and Y 235 gives 255 * 219 / 219 = 255; U and V are centred on
    // 128, which adds no colour.
    luma[i] = 255 * (i - yLow) / yRange;
    double c = 255 * (i - 128) / cRange;
    redV[i] = 2 * (1 - kr) * c;
    blueU[i] = 2 * (1 - kb) * c;
    // Green follows from Y = kr R + kg G + kb B once R and B are written as Y plus their own
    // terms.
    greenU[i] = -kb * blueU[i] / kg;
    greenV[i] = -kr * redV[i] / kg;
  }
  frame.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Rows lie linesize bytes apart, which can be more than the width. Rows 0 and 1 share chroma
    // row 0.
    const uint8_t* lumas = decoded_->data[0] + static_cast<ptrdiff_t>(y) * decoded_->linesize[0];
    const uint8_t* us = decoded_->data[1] + static_cast<ptrdiff_t>(y / 2) * decoded_->linesize[1];
    const uint8_t* vs = decoded_->data[2] + static_cast<ptrdiff_t>(y / 2) * decoded_->linesize[2];
    uint8_t* out = &frame.rgb[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      double l = luma[lumas[x]];
      uint8_t u = us[x / 2], v = vs[x / 2];
      *out++ = Level(l + redV[v]);
      *out++ = Level(l + greenU[u] + greenV[v]);
      *out++ = Level(l + blueU[u]);
    }
  }
  frame.startMs = std::llround(static_cast<double>(decoded_->best_effort_timestamp) * tick_);
  av_frame_unref(decoded_);
  return true;
}

bool Mp4Reader::Next(Mp4Frame& frame) {
  if (!codec_ || failed_) return false;
  for (;;) {
    if (Receive(frame)) return true;
    if (failed_ || draining_) return false;
    int read = av_read_frame(format_, packet_);
    if (read < 0) {
      // At the end of the file a null packet makes the decoder give up the pictures it still
      // holds; the loop goes on until Receive finds none.
      draining_ = true;
      if (avcodec_send_packet(codec_, nullptr) < 0) return false;
      continue;
    }
    int sent = packet_->stream_index == index_ ? avcodec_send_packet(codec_, packet_) : 0;
    av_packet_unref(packet_);
    if (sent < 0) {
      failed_ = true;
      return false;
    }
  }
}
