/*
 * Records a run as an animated GIF, written image by image as the pauses come. The first image is
 * the whole picture and its colours make the file's one palette; later images hold only the
 * rectangle that changed, with unchanged pixels inside it transparent. The final picture is added
 * with a hold of its own, then the GIF is closed and the file committed. After a failure no more
 * images are added, and OnFinal discards the file and hands back the first error.
 */
#include "display/gif_export.h"

#include <gif_lib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/atomic_file.h"
#include "display/console.h"

namespace {

// 16 colours and a spare index for transparency: the table is 32 long,
// as GIF tables come in powers of two.
constexpr int kTableSize = 32;
constexpr int kTransparent = 16;

// A count short of `length` is how giflib learns that a write failed.
int WriteToStream(GifFileType* gif, const GifByteType* bytes, int length) {
  FILE* stream = static_cast<FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), stream));
}

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// First and last differing column of one row, compared eight pixels at a
// time; false when the rows are the same.
bool RowChange(const uint8_t* a, const uint8_t* b, int& first, int& last) {
  int x = 0;
  while (x < kScreenWidth) {
    uint64_t wa, wb;
    std::memcpy(&wa, a + x, 8);
    std::memcpy(&wb, b + x, 8);
    if (wa != wb) break;
    x += 8;
  }
  if (x == kScreenWidth) return false;
  while (a[x] == b[x]) ++x;
  first = x;
  // The rows are known to differ, so this scan from the right ends without a bounds check. The
  // width, 640, is a multiple of 8, so the blocks fit the row exactly.
  x = kScreenWidth - 8;
  for (;;) {
    uint64_t wa, wb;
    std::memcpy(&wa, a + x, 8);
    std::memcpy(&wb, b + x, 8);
    if (wa != wb) break;
    x -= 8;
  }
  x += 7;
  while (a[x] == b[x]) --x;
  last = x;
  return true;
}

// The smallest rectangle holding every pixel that differs; empty when the
// pictures are the same.
Rect ChangedRect(const Raster& now, const Raster& before) {
  Rect rect;
  int top = -1, bottom = -1, left = kScreenWidth, right = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    int first, last;
    if (!RowChange(now.pixels[y], before.pixels[y], first, last)) continue;
    if (top < 0) top = y;
    bottom = y;
    if (first < left) left = first;
    if (last > right) right = last;
  }
  // No row differed: the width stays 0, which AddImage tests for.
  if (top < 0) return rect;
  rect = {left, top, right - left + 1, bottom - top + 1};
  return rect;
}

// out = now, with kTransparent wherever now equals before; eight pixels at
// a time, since every image of a run passes through here.
void MarkUnchanged(const uint8_t* now, const uint8_t* before, uint8_t* out, int count) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  constexpr uint64_t kMark = 0x0101010101010101ULL * kTransparent;
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    uint64_t a, b;
    std::memcpy(&a, now + x, 8);
    std::memcpy(&b, before + x, 8);
    uint64_t diff = a ^ b;
    // Adding 0x7F to a byte's low seven bits sets its top bit unless they are all zero, and never
    // carries into the next byte (0x7F + 0x7F = 0xFE). OR-ing diff brings in the byte's own top
    // bit, so after the complement just the bytes with no difference have theirs set.
    uint64_t same = ~(((diff & kLow7) + kLow7) | diff) & kHigh;  // top bit of equal bytes
    // Spreads each mark over its whole byte: 0x80 becomes 0x01, then 0xFF.
    uint64_t mask = (same >> 7) * 0xFF;
    uint64_t result = (a & ~mask) | (kMark & mask);
    std::memcpy(out + x, &result, 8);
  }
  // The pixels left over when the width is no multiple of 8: of 21, the last 5.
  for (; x < count; ++x) out[x] = now[x] == before[x] ? kTransparent : now[x];
}

class GifRecorder : public SurfaceRecorder {
 public:
  explicit GifRecorder(std::string path) : path_(std::move(path)) {}
  ~GifRecorder() override {
    // Closing still writes to the stream; file_ is destroyed only after this body has run.
    if (gif_) EGifCloseFile(gif_, nullptr);  // a run that never reached the end
  }

  void OnDelay(const Raster& raster, int units) override {
    // GIF delays are hundredths of a second in 16 bits: 47 ms rounds to 5, before the limits below
    // are applied.
    double centiseconds = std::round(DelayMilliseconds(units) / 10.0);
    int delay = centiseconds < kGifMinDelay ? kGifMinDelay
                : centiseconds > 65535     ? 65535
                                           : static_cast<int>(centiseconds);
    AddImage(raster, delay);
  }

  bool OnFinal(const Raster& raster, std::string& error) override {
    AddImage(raster, kGifFinalHold);
    // Closing writes the end of the GIF, so it has to come before the commit. Clearing gif_ keeps
    // the destructor from closing it again.
    if (gif_) {
      int code = 0;
      if (EGifCloseFile(gif_, &code) != GIF_OK) Fail(code);
      gif_ = nullptr;
    }
    if (!failed_ && !file_.Commit(error_)) failed_ = true;
    if (failed_) {
      file_.Discard();
      error = error_;
      return false;
    }
    return true;
  }

 private:
  void Fail(int code) {
    // The first failure is the one reported; errno's text is used when the stream itself is in
    // error, giflib's otherwise.
    if (failed_) return;
    failed_ = true;
    error_ = "cannot write " + path_ + ": " +
             (file_.Stream() && std::ferror(file_.Stream()) ? std::strerror(errno) : GifErrorString(code));
  }

  bool Start(const Raster& raster) {
    if (!file_.Open(path_, error_)) {
      failed_ = true;
      return false;
    }
    int code = 0;
    gif_ = EGifOpen(file_.Stream(), WriteToStream, &code);
    if (!gif_) {
      Fail(code);
      return false;
    }
    // Asks for GIF89a, which the extensions need; it must precede the screen description, which
    // writes the header.
    EGifSetGifVersion(gif_, true);
    // Entries 16 to 31 stay zero; the colour of 16 is not seen, as that index means transparent.
    GifColorType colours[kTableSize] = {};
    for (int i = 0; i < 16; ++i) {
      Rgb shown = raster.Shown(i);
      colours[i] = {shown.r, shown.g, shown.b};
    }
    ColorMapObject* map = GifMakeMapObject(kTableSize, colours);
    bool ok = map && EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Loop for ever: the application extension that viewers look for.
    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    // The 1 is followed by a 16-bit repeat count, where 0 means without end.
    static const GifByteType kLoopForever[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 11, kLoopName) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif_) == GIF_OK;
    if (!ok) Fail(gif_->Error);
    return ok;
  }

  void AddImage(const Raster& raster, int delay) {
    if (failed_) return;
    bool first = !gif_;
    if (first && !Start(raster)) return;
    Rect rect{0, 0, kScreenWidth, kScreenHeight};
    if (!first) {
      rect = ChangedRect(raster, previous_);
      // An image is still written, since it carries the pause.
      if (rect.width == 0) rect = {0, 0, 1, 1};  // nothing changed: one clear pixel
    }
    pixels_.resize(static_cast<size_t>(rect.width) * rect.height);
    uint8_t* out = pixels_.data();
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
      const uint8_t* now = raster.pixels[y] + rect.left;
      const uint8_t* before = previous_.pixels[y] + rect.left;
      if (first) {
        std::memcpy(out, now, static_cast<size_t>(rect.width));
        out += rect.width;
      } else {
        MarkUnchanged(now, before, out, rect.width);
        out += rect.width;
      }
    }
    GraphicsControlBlock control = {};
    // Each image is left standing, because the transparent pixels of the next one let it show
    // through.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = first ? NO_TRANSPARENT_COLOR : kTransparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // The control block applies to the image that follows, so it goes first. The rectangle's rows
    // lie end to end in pixels_ and are handed over in one call.
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false,
                               nullptr) == GIF_OK &&
              EGifPutLine(gif_, pixels_.data(), static_cast<int>(pixels_.size())) == GIF_OK;
    if (!ok) {
      Fail(gif_->Error);
      return;
    }
    // The next image is compared with this one, so previous_ must match what a viewer has on
    // screen by now.
    std::memcpy(previous_.pixels, raster.pixels, sizeof previous_.pixels);
  }

  std::string path_;
  AtomicFile file_;
  GifFileType* gif_ = nullptr;
  bool failed_ = false;
  std::string error_;
  Raster previous_{};
  std::vector<uint8_t> pixels_;
};

}  // namespace

std::unique_ptr<SurfaceRecorder> MakeGifRecorder(const std::string& path) {
  return std::make_unique<GifRecorder>(path);
}
