#include "export/webp_export.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "export/file_recorder.h"
#include "export/gif_export.h"
#include "export/webp_container.h"
#include "export/webp_encoder.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

#ifdef ELLIPSE_WEBP_WORKERS
int Workers() { return ELLIPSE_WEBP_WORKERS; }  // a build without threads: 0
#else
// Lossless encoding costs far more than the GIF's: frames side by side.
constexpr unsigned kMostWorkers = 8;

int Workers() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers));
}
#endif

// The frames in hand, each needing its encoder's memory: every slot a whole
// picture at scale 1, and a larger scale keeps to that, a frame at a time if need be.
constexpr size_t kMostPixelsInHand = size_t{24} * kScreenWidth * kScreenHeight;

class WebpRecorder : public FileRecorder {
 public:
  WebpRecorder(std::string path, int scale)
      : FileRecorder(std::move(path)),
        scale_(scale),
        encoder_(std::make_unique<WebpFrameEncoder>(Workers(), kMostPixelsInHand, scale > 2)) {}

  bool TakesChanges() const override { return true; }

  void OnDelay(const Raster& raster, const FrameChanges& changes, double milliseconds) override {
    AddFrame(raster, changes, GifDelay(milliseconds) * kMillisecondsPerGifUnit);
  }

  bool OnFinal(const Raster& raster, const FrameChanges& changes, std::string& error) override {
    AddFrame(raster, changes, kGifFinalHold * kMillisecondsPerGifUnit);
    WebpFrame done;
    while (!Failed() && encoder_->Next(done, true)) Store(done);
    if (!Failed()) Finish();
    return Commit(error);
  }

 private:
  void Fail(const std::string& why) {
    FileRecorder::Fail(why);
    GiveUp();
  }

  // What a failed export holds goes at once (its threads, the frames in
  // hand, the temporary file), for the rest of the run.
  void GiveUp() {
    encoder_.reset();
    held_ = WebpFrame{};
    file_.Discard();
  }

  // Each of the frame's pixels as a scale x scale block, its place scaled.
  void Enlarge(WebpFrame& frame) const {
    const int k = scale_;
    std::vector<uint32_t> large(frame.argb.size() * k * k);
    const size_t wide = static_cast<size_t>(frame.width) * k;
    for (int y = 0; y < frame.height * k; ++y)
      WidenRow(&frame.argb[static_cast<size_t>(y / k) * frame.width], frame.width, k, &large[y * wide],
               [](uint32_t argb) { return argb; });
    frame.argb = std::move(large);
    frame.left *= k, frame.top *= k, frame.width *= k, frame.height *= k;
  }

  // The rectangle (its corner on even pixels, as WebP places frames) as
  // ARGB: the changed pixels opaque, the rest transparent.
  void AddFrame(const Raster& raster, const FrameChanges& changes, int milliseconds) {
    if (Failed()) return;
    const bool first = !writer_;
    if (first && !Start()) return;
    PixelBox rect = changes.box;
    if (rect.Empty()) rect = {0, 0, 0, 0};  // nothing changed: one clear pixel
    if (first) rect.Whole();
    rect.left &= ~1;
    rect.top &= ~1;
    // Room for the frame first: its pixels are made once the frames in
    // hand leave room for them.
    const size_t pixels = static_cast<size_t>(rect.Width()) * rect.Height() * scale_ * scale_;
    WebpFrame done;
    while (!Failed() && encoder_->Full(pixels) && encoder_->Next(done, true)) Store(done);
    if (Failed()) return;
    const auto colours = raster.Colours(
        [](Rgb c) { return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; });
    WebpFrame frame;
    frame.left = rect.left;
    frame.top = rect.top;
    frame.width = rect.Width();
    frame.height = rect.Height();
    frame.milliseconds = milliseconds;
    frame.blend = !first;
    frame.argb.assign(static_cast<size_t>(frame.width) * frame.height, 0);  // transparent
    if (first) {
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          frame.argb[static_cast<size_t>(y) * kScreenWidth + x] = colours[raster.pixels[y][x]];
    } else {
      for (const Change& change : changes.pixels) {
        frame.argb[static_cast<size_t>(change.y - rect.top) * frame.width + (change.x - rect.left)] =
            colours[change.value];
      }
    }
    if (scale_ > 1) Enlarge(frame);
    encoder_->Submit(std::move(frame));
    while (!Failed() && encoder_->Next(done, false)) Store(done);
  }

  bool Start() {
    if (!file_.Open(path_, error_)) {
      GiveUp();
      return false;
    }
    std::setvbuf(file_.Stream(), buffer_.data(), _IOFBF, buffer_.size());  // nothing to allocate later
    writer_.emplace(file_.Stream(), kScreenWidth * scale_, kScreenHeight * scale_);
    return true;
  }

  // An encoded frame, in order, into the file. The first waits for a
  // second: a frame alone is a still picture, not an animation.
  void Store(WebpFrame& frame) {
    if (frame.outcome == WebpFrame::Outcome::kOutOfMemory) return Fail("out of memory");
    if (frame.outcome != WebpFrame::Outcome::kEncoded) return Fail("a frame could not be encoded");
    if (stored_++ == 0) {
      held_ = std::move(frame);
      return;
    }
    if (held_.encoded) Write(writer_->Add(std::exchange(held_, WebpFrame{})));
    if (!Failed()) Write(writer_->Add(frame));  // a failure has closed the file
  }

  // `failed`: why the container could not be written, "" when it could.
  void Write(const std::string& failed) {
    if (!failed.empty()) Fail(failed);
  }

  void Finish() {
    if (!held_.encoded) return Write(writer_->Finish());
    // The only frame: its image is the file.
    if (std::fwrite(held_.encoded.get(), 1, held_.encodedSize, file_.Stream()) != held_.encodedSize)
      Fail(std::strerror(errno));
  }

  int scale_;
  std::vector<char> buffer_ = std::vector<char>(kBufferBytes);  // the file's, so outlives it
  std::optional<WebpAnimationWriter> writer_;
  std::unique_ptr<WebpFrameEncoder> encoder_;
  WebpFrame held_;
  size_t stored_ = 0;  // frames encoded and taken in
};

}  // namespace

std::unique_ptr<SurfaceRecorder> MakeWebpRecorder(const std::string& path, int scale) {
  return std::make_unique<WebpRecorder>(path, scale);
}
