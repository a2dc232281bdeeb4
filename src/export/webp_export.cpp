#include "export/webp_export.h"

#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "export/atomic_file.h"
#include "display/surface/frame_diff.h"
#include "export/gif_export.h"
#include "export/webp_encoder.h"

// libwebp encodes each frame's rectangle (webp_encoder.h); libwebpmux puts
// the frames together. The frames' timing is the GIF's, in milliseconds.

namespace {

constexpr int kMillisecondsPerGifUnit = 10;

#ifdef ELLIPSE_WEBP_WORKERS
int Workers() { return ELLIPSE_WEBP_WORKERS; }  // a build without threads: 0
#else
// Lossless encoding takes several times what the GIF's does: the frames are
// encoded side by side on up to this many threads.
constexpr unsigned kMostWorkers = 8;

int Workers() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers));
}
#endif

class WebpRecorder : public SurfaceRecorder {
 public:
  explicit WebpRecorder(std::string path)
      : path_(std::move(path)), mux_(WebPMuxNew()), encoder_(Workers()) {
    if (!mux_) Fail("out of memory");
  }
  ~WebpRecorder() override {
    if (mux_) WebPMuxDelete(mux_);
  }

  void OnDelay(const Raster& raster, double milliseconds) override {
    double centiseconds = std::round(milliseconds / 10.0);
    int delay = centiseconds < kGifMinDelay ? kGifMinDelay
                : centiseconds > 65535     ? 65535
                                           : static_cast<int>(centiseconds);
    AddFrame(raster, delay * kMillisecondsPerGifUnit);
  }

  bool OnFinal(const Raster& raster, std::string& error) override {
    AddFrame(raster, kGifFinalHold * kMillisecondsPerGifUnit);
    AddEncoded(true);
    if (!failed_) Write();
    if (failed_) {
      file_.Discard();
      error = error_;
      return false;
    }
    return true;
  }

 private:
  void Fail(const std::string& why) {
    if (failed_) return;
    failed_ = true;
    error_ = "cannot write " + path_ + ": " + why;
  }

  // The rectangle (its corner on even pixels, as WebP places frames) as
  // ARGB: the changed pixels opaque, the rest transparent.
  void AddFrame(const Raster& raster, int milliseconds) {
    if (failed_) return;
    PixelBox rect;
    changes_.clear();
    if (first_) {
      rect.Whole();
    } else {
      FindChanges(raster, previous_, raster.touched, changes_, rect);
      if (rect.Empty()) rect = {0, 0, 0, 0};  // nothing changed: one clear pixel
      rect.left &= ~1;
      rect.top &= ~1;
    }
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
      Rgb c = raster.Shown(i);
      colours[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
    WebpFrame frame;
    frame.left = rect.left;
    frame.top = rect.top;
    frame.width = rect.right - rect.left + 1;
    frame.height = rect.bottom - rect.top + 1;
    frame.milliseconds = milliseconds;
    frame.blend = !first_;
    frame.argb.assign(static_cast<size_t>(frame.width) * frame.height, 0);  // transparent
    if (first_) {
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          frame.argb[static_cast<size_t>(y) * kScreenWidth + x] = colours[raster.pixels[y][x]];
      std::memcpy(previous_.pixels, raster.pixels, sizeof previous_.pixels);
    } else {
      for (const Change& change : changes_) {
        frame.argb[static_cast<size_t>(change.y - rect.top) * frame.width + (change.x - rect.left)] =
            colours[change.value];
      }
    }
    first_ = false;
    encoder_.Submit(std::move(frame));
    AddEncoded(false);
  }

  // The frames encoded so far (all of them, with `all`) into the file's
  // frame list, in order.
  void AddEncoded(bool all) {
    WebpFrame frame;
    while (!failed_ && encoder_.Next(frame, all)) {
      if (!frame.ok) return Fail("a frame could not be encoded");
      WebPMuxFrameInfo info;
      std::memset(&info, 0, sizeof info);
      info.bitstream.bytes = frame.encoded.data();
      info.bitstream.size = frame.encoded.size();
      info.x_offset = frame.left;
      info.y_offset = frame.top;
      info.duration = frame.milliseconds;
      info.id = WEBP_CHUNK_ANMF;
      info.dispose_method = WEBP_MUX_DISPOSE_NONE;
      info.blend_method = frame.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
      if (WebPMuxPushFrame(mux_, &info, 1) != WEBP_MUX_OK) return Fail("out of memory");
    }
  }

  void Write() {
    WebPMuxAnimParams params;
    params.bgcolor = 0xFF000000u;
    params.loop_count = 0;  // for ever
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxSetCanvasSize(mux_, kScreenWidth, kScreenHeight) != WEBP_MUX_OK ||
        WebPMuxSetAnimationParams(mux_, &params) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux_, &assembled) != WEBP_MUX_OK)
      return Fail("the frames could not be put together");
    bool written = file_.Open(path_, error_);
    if (written && std::fwrite(assembled.bytes, 1, assembled.size, file_.Stream()) != assembled.size) {
      Fail(std::strerror(errno));
      written = false;
    }
    WebPDataClear(&assembled);
    if (!written || !file_.Commit(error_)) failed_ = true;
  }

  std::string path_;
  AtomicFile file_;
  WebPMux* mux_;
  WebpFrameEncoder encoder_;
  bool first_ = true;
  bool failed_ = false;
  std::string error_;
  Raster previous_{};
  std::vector<Change> changes_;
};

}  // namespace

std::unique_ptr<SurfaceRecorder> MakeWebpRecorder(const std::string& path) {
  return std::make_unique<WebpRecorder>(path);
}
