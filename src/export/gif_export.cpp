#include "export/gif_export.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "export/file_recorder.h"
#include "export/gif_lzw.h"

// The GIF89a stream and its LZW are written here: transparent runs taken whole leave
// the time to the changed pixels, where a general encoder looks up every pixel.

namespace {

class GifRecorder : public FileRecorder {
 public:
  GifRecorder(std::string path, int scale) : FileRecorder(std::move(path)), scale_(scale) {}

  void OnDelay(const Raster& raster, const FrameChanges& changes, double milliseconds) override {
    AddImage(raster, changes, GifDelay(milliseconds));
  }

  bool TakesChanges() const override { return true; }

  bool OnFinal(const Raster& raster, const FrameChanges& changes, std::string& error) override {
    AddImage(raster, changes, kGifFinalHold);
    if (!Failed()) {
      stream_->Byte(0x3B);  // trailer
      if (!stream_->Ok()) Fail(std::strerror(errno));
    }
    return Commit(error);
  }

 private:
  bool Start(const Raster& raster) {
    if (!file_.Open(path_, error_)) return false;
    stream_ = std::make_unique<gif::Stream>(file_.Stream());
    gif::Stream& out = *stream_;
    out.Bytes("GIF89a", 6);
    out.Word(static_cast<uint16_t>(kScreenWidth * scale_));
    out.Word(static_cast<uint16_t>(kScreenHeight * scale_));
    out.Byte(0x80 | (7 << 4) | (gif::kTableBits - 1));  // global table, 8-bit colour
    out.Byte(0);                                    // background: index 0
    out.Byte(0);                                    // square pixels
    const auto table = raster.Colours([](Rgb c) { return std::array<uint8_t, 3>{c.r, c.g, c.b}; });
    for (const auto& rgb : table) out.Bytes(rgb.data(), 3);
    for (int i = gif::kColours; i < gif::kTableSize; ++i) out.Bytes("\0\0\0", 3);  // unused: black
    // Loop for ever: the application extension that viewers look for.
    out.Bytes("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    return true;
  }

  void AddImage(const Raster& raster, const FrameChanges& changes, int delay) {
    if (Failed()) return;
    bool first = !stream_;
    if (first && !Start(raster)) return;
    PixelBox rect;
    rect.Whole();
    if (!first) rect = changes.box.Empty() ? PixelBox{0, 0, 0, 0}  // nothing changed: one clear pixel
                                           : changes.box;
    gif::Stream& out = *stream_;
    // Graphic control: drawn over what is there, the delay, transparency.
    out.Bytes("\x21\xF9\x04", 3);
    out.Byte((1 << 2) | (first ? 0 : 1));
    out.Word(delay);
    out.Byte(first ? 0 : gif::kTransparent);
    out.Byte(0);
    out.Byte(0x2C);  // image descriptor, no table of its own
    out.Word(static_cast<uint16_t>(rect.left * scale_));
    out.Word(static_cast<uint16_t>(rect.top * scale_));
    out.Word(static_cast<uint16_t>(rect.Width() * scale_));
    out.Word(static_cast<uint16_t>(rect.Height() * scale_));
    out.Byte(0);
    out.Byte(gif::kTableBits);  // LZW minimum code size
    lzw_.Begin(out);
    EncodeImage(raster, changes.pixels, rect, first, out);
    lzw_.End(out);
    if (!out.Ok()) Fail(std::strerror(errno));
  }

  // Each picture pixel as a scale x scale block: the first image whole, the others
  // the rectangle row after row, transparent but for the changes (in that order).
  void EncodeImage(const Raster& raster, const std::vector<Change>& changes, const PixelBox& rect,
                   bool first, gif::Stream& out) {
    const int k = scale_;
    if (first) {
      for (int y = 0; y < kScreenHeight; ++y)
        for (int rep = 0; rep < k; ++rep)
          for (int x = 0; x < kScreenWidth; ++x)
            for (int i = 0; i < k; ++i) lzw_.Pixel(raster.pixels[y][x], out);
      return;
    }
    const size_t width = static_cast<size_t>(rect.Width()) * k;
    size_t at = 0, rowFirst = 0;  // pixels handed over; the row's first change
    for (int row = 0; row < rect.Height(); ++row) {
      size_t rowEnd = rowFirst;
      while (rowEnd < changes.size() && changes[rowEnd].y == rect.top + row) ++rowEnd;
      for (int rep = 0; rep < k; ++rep) {
        const size_t rowStart = static_cast<size_t>(row * k + rep) * width;
        for (size_t c = rowFirst; c < rowEnd; ++c) {
          const size_t index = rowStart + static_cast<size_t>(changes[c].x - rect.left) * k;
          lzw_.TransparentRun(index - at, out);
          for (int i = 0; i < k; ++i) lzw_.Pixel(changes[c].value, out);
          at = index + k;
        }
      }
      rowFirst = rowEnd;
    }
    lzw_.TransparentRun(width * rect.Height() * k - at, out);
  }

  int scale_;
  std::unique_ptr<gif::Stream> stream_;
  gif::LzwEncoder lzw_;
};

}  // namespace

std::unique_ptr<SurfaceRecorder> MakeGifRecorder(const std::string& path, int scale) {
  return std::make_unique<GifRecorder>(path, scale);
}
