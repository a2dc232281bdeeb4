#include "app/web_exports.h"

#include <emscripten.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "display/drivers/web/web_page.h"
#include "display/graphics.h"
#include "display/surface/frame_diff.h"
#include "export/atomic_file.h"
#include "export/gif_export.h"
#include "export/svg_export.h"
#include "export/webp_from_gif.h"

namespace {

constexpr const char* kGifPath = "/tmp/ellipse-envelope.gif";
constexpr const char* kSvgPath = "/tmp/ellipse-envelope.svg";
constexpr const char* kWebpPath = "/tmp/ellipse-envelope.webp";

// A failed export says so on the page and the run goes on (they are offered,
// not asked for); past `mostFrames` only the final picture follows, whole.
class PageRecorder : public SurfaceRecorder {
 public:
  PageRecorder(std::unique_ptr<SurfaceRecorder> inner, int mostFrames)
      : inner_(std::move(inner)), mostFrames_(mostFrames) {}

  void OnFigure(const Figure& figure) override { inner_->OnFigure(figure); }
  void OnDelay(const Raster& raster, const FrameChanges& changes, double milliseconds) override {
    if (frames_ < mostFrames_) {
      inner_->OnDelay(raster, changes, milliseconds);
      if (frames_ == mostFrames_ - 1) (lastHanded_ = std::make_unique<ChangeFinder>())->Find(raster, kWhole);
    } else if (frames_ == mostFrames_) {
      PageRecordingStopped(mostFrames_);
    }
    ++frames_;
  }
  bool OnFinal(const Raster& raster, const FrameChanges& changes, std::string&) override {
    std::string error;
    const bool written = inner_->OnFinal(
        raster, frames_ > mostFrames_ ? lastHanded_->Find(raster, kWhole) : changes, error);
    if (!written) PageExportMessage(error.c_str());
    return true;
  }
  std::string FileName() const override { return inner_->FileName(); }
  bool TakesChanges() const override { return inner_->TakesChanges(); }

 private:
  std::unique_ptr<SurfaceRecorder> inner_;
  int mostFrames_;
  int frames_ = 0;
  // The last frame handed on, kept once frames are no longer: the final
  // picture's changes count from it.
  std::unique_ptr<ChangeFinder> lastHanded_;
  static constexpr PixelBox kWhole = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
};

std::unique_ptr<WebpFromGif> webpMaking;

}  // namespace

void UsePageExports(int mostFrames) {
  AddSurfaceRecorder(std::make_unique<PageRecorder>(MakeGifRecorder(kGifPath), mostFrames));
  AddSurfaceRecorder(
      std::make_unique<PageRecorder>(MakeSvgRecorder(kSvgPath), std::numeric_limits<int>::max()));
}

// What the page calls, once the picture is final.
extern "C" {

// The file of `kind` (0 GIF, 1 SVG, 2 WebP), or 0 when there is none yet.
EMSCRIPTEN_KEEPALIVE int ellipse_export(int kind) {
  static const char* const kKinds[] = {"gif", "svg", "webp"};
  static const char* const kPaths[] = {kGifPath, kSvgPath, kWebpPath};
  std::vector<uint8_t> bytes;
  std::string unread;  // not there: the picture is not final yet, or its export failed
  if (kind < 0 || kind > 2 || !ReadWhole(kPaths[kind], bytes, unread)) return 0;
  PageTakeFile(kKinds[kind], bytes.data(), static_cast<int>(bytes.size()));
  return 1;
}

// Starts the WebP from the GIF: the images to convert, or -1 (said on the page).
EMSCRIPTEN_KEEPALIVE int ellipse_webp_begin() {
  webpMaking = std::make_unique<WebpFromGif>();
  std::string error;
  if (!webpMaking->Open(kGifPath, kWebpPath, error)) {
    webpMaking.reset();
    PageExportMessage(error.c_str());
    return -1;
  }
  return webpMaking->Images();
}

// Converts up to `count` more images: the number converted so far, or -1.
EMSCRIPTEN_KEEPALIVE int ellipse_webp_step(int count) {
  if (!webpMaking) return -1;
  std::string error;
  if (!webpMaking->Step(count, error)) {
    webpMaking.reset();
    PageExportMessage(error.c_str());
    return -1;
  }
  const int done = webpMaking->Done();
  if (done == webpMaking->Images()) webpMaking.reset();
  return done;
}

}  // extern "C"
