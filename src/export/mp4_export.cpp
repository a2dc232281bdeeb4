#include "export/mp4_export.h"

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>

#include "export/file_recorder.h"
#include "export/gif_export.h"

// libavformat writes through the atomic file's stream and, to put the index
// first, reads back from the file itself.
namespace {

constexpr AVRational kTimeBase = {1, 1000};  // each frame's pause, exactly
constexpr int kIoBufferSize = 1 << 16;

// Thin lines that earlier frames hold too: an exhaustive search finds them, so
// a near-lossless quantizer is cheap. Frames stored in the order shown, sharp
// (no deblocking or psychovisual tuning), nothing fades (no weighted prediction).
constexpr char kPreset[] = "medium";
constexpr char kQuantizer[] = "1";
constexpr char kX264Params[] =
    ":subme=2:partitions=all:scenecut=0:rc-lookahead=0:no-deblock=1:psy=0:weightp=0";
constexpr int kReferenceFrames = 4;
constexpr int kKeyframeInterval = 250;

// libx264 prints some failures itself: stderr points at nothing while it runs.
class QuietStderr {
 public:
  explicit QuietStderr(FILE* sink) : saved_(stderr) {
    if (sink) stderr = sink;
  }
  ~QuietStderr() { stderr = saved_; }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  FILE* saved_;
};

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const uint8_t*;
#else
using WrittenBytes = uint8_t*;
#endif

struct Yuv {
  uint8_t y, u, v;
};

uint8_t Level(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// BT.601 in studio range, which browsers' players apply best; sRGB's BT.709 primaries.
Yuv ToYuv(Rgb c) {
  double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  double y = 0.299 * r + 0.587 * g + 0.114 * b;
  return {Level(16 + 219 * y), Level(128 + 224 * (b - y) / 1.772),
          Level(128 + 224 * (r - y) / 1.402)};
}

// The file as libavformat writes and reads it back; `error` keeps the system's reason.
struct Output {
  FILE* stream = nullptr;
  int error = 0;
  int64_t readAt = 0;
};

int WriteOut(void* opaque, WrittenBytes data, int size) {
  auto* out = static_cast<Output*>(opaque);
  if (std::fwrite(data, 1, static_cast<size_t>(size), out->stream) == static_cast<size_t>(size))
    return size;
  out->error = errno != 0 ? errno : EIO;
  return AVERROR(out->error);
}

int64_t FileSize(FILE* stream) {
  struct stat info;
  if (std::fflush(stream) != 0 || fstat(fileno(stream), &info) != 0) return AVERROR(errno);
  return info.st_size;
}

int64_t SeekOut(void* opaque, int64_t offset, int whence) {
  auto* out = static_cast<Output*>(opaque);
  if (whence == AVSEEK_SIZE) return FileSize(out->stream);
  if (fseeko(out->stream, offset, whence & ~AVSEEK_FORCE) != 0) {
    out->error = errno;
    return AVERROR(errno);
  }
  return ftello(out->stream);
}

int ReadBack(void* opaque, uint8_t* data, int size) {
  auto* out = static_cast<Output*>(opaque);
  if (std::fflush(out->stream) != 0) return AVERROR(errno);
  ssize_t got = pread(fileno(out->stream), data, static_cast<size_t>(size), out->readAt);
  if (got < 0) return AVERROR(errno);
  if (got == 0) return AVERROR_EOF;
  out->readAt += got;
  return static_cast<int>(got);
}

// libavformat seeks its callbacks only from the start (SEEK_CUR made absolute).
int64_t SeekBack(void* opaque, int64_t offset, int whence) {
  auto* out = static_cast<Output*>(opaque);
  if (whence == AVSEEK_SIZE) return FileSize(out->stream);
  if ((whence & ~AVSEEK_FORCE) != SEEK_SET || offset < 0) return AVERROR(EINVAL);
  out->readAt = offset;
  return offset;
}

void FreeIo(AVIOContext*& pb) {
  av_freep(&pb->buffer);
  avio_context_free(&pb);
}

int OpenReadBack(AVFormatContext* format, AVIOContext** pb, const char*, int flags,
                 AVDictionary**) {
  if (flags & AVIO_FLAG_WRITE) return AVERROR(EINVAL);
  auto* out = static_cast<Output*>(format->opaque);
  out->readAt = 0;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  *pb = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, out, ReadBack, nullptr, SeekBack)
               : nullptr;
  if (*pb) return 0;
  av_free(buffer);
  return AVERROR(ENOMEM);
}

class Mp4Recorder : public FileRecorder {
 public:
  Mp4Recorder(std::string path, int scale) : FileRecorder(std::move(path)), scale_(scale) {}
  ~Mp4Recorder() override { Release(); }

  void OnDelay(const Raster& raster, const FrameChanges&, double milliseconds) override {
    AddFrame(raster, GifDelay(milliseconds) * kMillisecondsPerGifUnit);
  }

  bool OnFinal(const Raster& raster, const FrameChanges&, std::string& error) override {
    AddFrame(raster, kGifFinalHold * kMillisecondsPerGifUnit);
    if (!Failed()) Encode(nullptr);  // the frames the encoder still holds
    if (!Failed()) Check(av_write_trailer(format_));  // flushed, and its write errors told
    Release();
    return Commit(error);
  }

 private:
  // False, with the run's failure set, for a libav error code.
  bool Check(int code) {
    if (code >= 0) return true;
    if (code == AVERROR(ENOMEM)) {
      Fail("out of memory");
    } else if (output_.error != 0) {
      Fail(std::strerror(output_.error));
    } else {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(code, text, sizeof text);
      Fail(text);
    }
    return false;
  }

  // With these settings libx264 fails only for want of memory or threads.
  bool CheckEncoder(int code) { return Check(code == AVERROR_EXTERNAL ? AVERROR(ENOMEM) : code); }

  bool Start() {
    av_log_set_level(AV_LOG_QUIET);  // failures are told as the other exports tell them
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) {
      Fail("libavcodec was built without the H.264 encoder (libx264)");
      return false;
    }
    if (!file_.Open(path_, error_)) return false;
    output_.stream = file_.Stream();
    quiet_ = std::fopen("/dev/null", "w");  // none: x264's lines are let through
    int opened = AVERROR_EXTERNAL;
    for (int threads = scale_ <= 3 ? 6 : 3; threads >= 1 && opened == AVERROR_EXTERNAL; --threads) {
      avcodec_free_context(&codec_);
      opened = OpenEncoder(h264, threads);
    }
    if (!CheckEncoder(opened) || !OpenMuxer()) return false;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) return Check(AVERROR(ENOMEM));
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = kScreenWidth * scale_;
    frame_->height = kScreenHeight * scale_;
    return Check(av_frame_get_buffer(frame_, 0));
  }

  // Threads fixed so the file is the same on every machine (Start tries fewer
  // as the system lets them start); past scale 2 fewer threads and a search
  // without sums of its own keep the memory near scale 1's.
  int OpenEncoder(const AVCodec* h264, int threads) {
    const std::string params = (scale_ <= 2 ? "me=esa" : "me=umh") + std::string(kX264Params);
    codec_ = avcodec_alloc_context3(h264);
    if (!codec_) return AVERROR(ENOMEM);
    codec_->width = kScreenWidth * scale_;
    codec_->height = kScreenHeight * scale_;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->time_base = kTimeBase;
    codec_->framerate = {1000 / (kGifMinDelay * kMillisecondsPerGifUnit), 1};  // the usual pace
    codec_->gop_size = kKeyframeInterval;
    codec_->max_b_frames = 0;
    codec_->refs = kReferenceFrames;
    codec_->thread_count = threads;
    codec_->color_range = AVCOL_RANGE_MPEG;
    codec_->colorspace = AVCOL_SPC_SMPTE170M;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_BT709;
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // MP4 keeps the parameters in its index
    av_opt_set(codec_->priv_data, "preset", kPreset, 0);
    av_opt_set(codec_->priv_data, "profile", "high", 0);
    av_opt_set(codec_->priv_data, "qp", kQuantizer, 0);
    av_opt_set(codec_->priv_data, "x264-params", params.c_str(), 0);
    QuietStderr quiet(quiet_);
    return avcodec_open2(codec_, h264, nullptr);
  }

  bool OpenMuxer() {
    if (!Check(avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr))) return false;
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream) return Check(AVERROR(ENOMEM));
    stream->time_base = kTimeBase;
    if (!Check(avcodec_parameters_from_context(stream->codecpar, codec_))) return false;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return Check(AVERROR(ENOMEM));
    format_->pb = avio_alloc_context(buffer, kIoBufferSize, 1, &output_, nullptr, WriteOut, SeekOut);
    if (!format_->pb) {
      av_free(buffer);
      return Check(AVERROR(ENOMEM));
    }
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->opaque = &output_;
    format_->io_open = OpenReadBack;
    format_->io_close2 = [](AVFormatContext*, AVIOContext* pb) {
      FreeIo(pb);
      return 0;
    };
    av_opt_set(format_->priv_data, "movflags", "+faststart", 0);
    return Check(avformat_write_header(format_, nullptr));
  }

  void AddFrame(const Raster& raster, int milliseconds) {
    if (Failed()) return;
    bool first = !frame_;
    if (first && !Start()) return;
    if (!Check(av_frame_make_writable(frame_))) return;
    PixelBox box = raster.touched;
    if (first) box.Whole();
    if (!box.Empty()) Paint(raster, box);
    frame_->pts = elapsed_;
    durations_.push_back(milliseconds);
    elapsed_ += milliseconds;
    Encode(frame_);
  }

  // The picture's pixels inside `box` into the frame's planes.
  void Paint(const Raster& raster, const PixelBox& box) {
    const auto colours = raster.Colours(ToYuv);
    const int k = scale_;
    uint8_t* planeY = frame_->data[0];
    const int strideY = frame_->linesize[0];
    for (int y = box.top; y <= box.bottom; ++y) {
      uint8_t* row = planeY + static_cast<ptrdiff_t>(y) * k * strideY;
      WidenRow(&raster.pixels[y][box.left], box.Width(), k, row + box.left * k,
               [&](uint8_t index) { return colours[index].y; });
      for (int copy = 1; copy < k; ++copy)
        std::memcpy(row + copy * strideY + box.left * k, row + box.left * k,
                    static_cast<size_t>(box.Width()) * k);
    }
    // A colour sample is the mean of its 2 x 2 pixels: one pixel's at an even scale.
    const int left = box.left * k / 2, right = ((box.right + 1) * k - 1) / 2;
    const int top = box.top * k / 2, bottom = ((box.bottom + 1) * k - 1) / 2;
    for (int cy = top; cy <= bottom; ++cy) {
      const uint8_t* rows[2] = {raster.pixels[2 * cy / k], raster.pixels[(2 * cy + 1) / k]};
      uint8_t* u = frame_->data[1] + static_cast<ptrdiff_t>(cy) * frame_->linesize[1];
      uint8_t* v = frame_->data[2] + static_cast<ptrdiff_t>(cy) * frame_->linesize[2];
      for (int cx = left; cx <= right; ++cx) {
        int x0 = 2 * cx / k, x1 = (2 * cx + 1) / k;
        const Yuv& a = colours[rows[0][x0]];
        const Yuv& b = colours[rows[0][x1]];
        const Yuv& c = colours[rows[1][x0]];
        const Yuv& d = colours[rows[1][x1]];
        u[cx] = static_cast<uint8_t>((a.u + b.u + c.u + d.u + 2) / 4);
        v[cx] = static_cast<uint8_t>((a.v + b.v + c.v + d.v + 2) / 4);
      }
    }
  }

  // Hands the encoder a frame (none: the end) and writes what it gives back.
  void Encode(const AVFrame* frame) {
    QuietStderr quiet(quiet_);
    if (!CheckEncoder(avcodec_send_frame(codec_, frame))) return;
    for (;;) {
      int got = avcodec_receive_packet(codec_, packet_);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (!CheckEncoder(got)) return;
      // Without B-frames packets come in frame order.
      packet_->duration = 0;
      if (!durations_.empty()) {
        packet_->duration = durations_.front();
        durations_.pop_front();
      }
      av_packet_rescale_ts(packet_, kTimeBase, format_->streams[0]->time_base);
      packet_->stream_index = 0;
      if (!Check(av_write_frame(format_, packet_))) return;
    }
  }

  void Release() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    {
      QuietStderr quiet(quiet_);
      avcodec_free_context(&codec_);
    }
    if (quiet_) std::fclose(std::exchange(quiet_, nullptr));
    if (format_) {
      if (format_->pb) FreeIo(format_->pb);
      avformat_free_context(format_);
      format_ = nullptr;
    }
  }

  int scale_;
  Output output_;
  FILE* quiet_ = nullptr;  // where x264's own lines go
  AVCodecContext* codec_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int64_t elapsed_ = 0;                              // ms, the next frame's start
  std::deque<int64_t> durations_;  // the lengths of the frames in the encoder, in order
};

}  // namespace

std::unique_ptr<SurfaceRecorder> MakeMp4Recorder(const std::string& path, int scale) {
  return std::make_unique<Mp4Recorder>(path, scale);
}
