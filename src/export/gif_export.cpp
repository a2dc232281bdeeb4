#include "export/gif_export.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "export/atomic_file.h"

// The GIF89a stream is written here directly, LZW included: the frames of a
// turn are large and mostly unchanged, and a dictionary indexed by code and
// pixel encodes them several times faster than a hashed one.

namespace {

// 16 colours and a spare index for transparency: the table is 32 long, as
// GIF tables come in powers of two.
constexpr int kTableBits = 5;
constexpr int kTableSize = 1 << kTableBits;
constexpr int kTransparent = 16;

constexpr int kClearCode = kTableSize;
constexpr int kEndCode = kTableSize + 1;
constexpr int kMaxCode = 4095;  // 12-bit codes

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
    uint64_t same = ~(((diff & kLow7) + kLow7) | diff) & kHigh;  // top bit of equal bytes
    uint64_t mask = (same >> 7) * 0xFF;
    uint64_t result = (a & ~mask) | (kMark & mask);
    std::memcpy(out + x, &result, 8);
  }
  for (; x < count; ++x) out[x] = now[x] == before[x] ? kTransparent : now[x];
}

// Bytes of one GIF stream, handed to a FILE as they are made.
class GifStream {
 public:
  explicit GifStream(FILE* file) : file_(file) {}

  bool Ok() const { return ok_; }
  void Byte(int value) {
    buffer_.push_back(static_cast<uint8_t>(value));
    if (buffer_.size() >= 65536) Flush();
  }
  void Word(int value) {
    Byte(value & 0xFF);
    Byte(value >> 8);
  }
  void Bytes(const void* data, size_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    if (buffer_.size() >= 65536) Flush();
  }
  bool Flush() {
    if (ok_ && !buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      ok_ = false;
    buffer_.clear();
    return ok_;
  }

  // Image data: LZW codes packed from the low bit up, in sub-blocks of at
  // most 255 bytes.
  void Code(int code, int width) {
    bits_ |= static_cast<uint64_t>(code) << bitCount_;
    bitCount_ += width;
    while (bitCount_ >= 8) {
      block_[blockSize_++] = static_cast<uint8_t>(bits_);
      bits_ >>= 8;
      bitCount_ -= 8;
      if (blockSize_ == 255) EndBlock();
    }
  }
  void EndCodes() {
    if (bitCount_ > 0) block_[blockSize_++] = static_cast<uint8_t>(bits_);
    bits_ = 0;
    bitCount_ = 0;
    if (blockSize_ > 0) EndBlock();
    Byte(0);  // block terminator
  }

 private:
  void EndBlock() {
    Byte(blockSize_);
    Bytes(block_, static_cast<size_t>(blockSize_));
    blockSize_ = 0;
  }

  FILE* file_;
  bool ok_ = true;
  std::vector<uint8_t> buffer_;
  uint64_t bits_ = 0;
  int bitCount_ = 0;
  uint8_t block_[255];
  int blockSize_ = 0;
};

// LZW for pixel values below kTableSize. The dictionary maps (code, pixel)
// to the code of the longer string, 0 meaning none yet.
class LzwEncoder {
 public:
  LzwEncoder() : next_(static_cast<size_t>(kMaxCode + 1) * kTableSize) {}

  void Encode(const uint8_t* pixels, size_t count, GifStream& out) {
    Reset();
    out.Code(kClearCode, width_);
    int prefix = pixels[0];
    for (size_t i = 1; i < count; ++i) {
      int pixel = pixels[i];
      uint16_t& longer = next_[static_cast<size_t>(prefix) * kTableSize + pixel];
      if (longer) {
        prefix = longer;
        continue;
      }
      out.Code(prefix, width_);
      longer = static_cast<uint16_t>(++last_);
      Grow(out);
      prefix = pixel;
    }
    out.Code(prefix, width_);
    // The decoder counts a new string for that code too, which can widen
    // the end code.
    ++last_;
    if (last_ >= (1 << width_) && width_ < 12) ++width_;
    out.Code(kEndCode, width_);
    out.EndCodes();
  }

 private:
  void Reset() {
    std::fill(next_.begin(), next_.end(), 0);
    last_ = kEndCode;
    width_ = kTableBits + 1;
  }
  // Wider codes once the dictionary passes a power of two; a full one is
  // cleared and started again.
  void Grow(GifStream& out) {
    if (last_ >= (1 << width_) && width_ < 12) ++width_;
    if (last_ == kMaxCode) {
      out.Code(kClearCode, width_);
      Reset();
    }
  }

  std::vector<uint16_t> next_;
  int last_ = kEndCode;
  int width_ = kTableBits + 1;
};

class GifRecorder : public SurfaceRecorder {
 public:
  explicit GifRecorder(std::string path) : path_(std::move(path)) {}

  void OnDelay(const Raster& raster, double milliseconds) override {
    double centiseconds = std::round(milliseconds / 10.0);
    int delay = centiseconds < kGifMinDelay ? kGifMinDelay
                : centiseconds > 65535     ? 65535
                                           : static_cast<int>(centiseconds);
    AddImage(raster, delay);
  }

  std::string FileName() const override { return path_; }

  bool OnFinal(const Raster& raster, std::string& error) override {
    AddImage(raster, kGifFinalHold);
    if (!failed_) {
      stream_->Byte(0x3B);  // trailer
      if (!stream_->Flush()) Fail();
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
  void Fail() {
    if (failed_) return;
    failed_ = true;
    error_ = "cannot write " + path_ + ": " + std::strerror(errno);
  }

  bool Start(const Raster& raster) {
    if (!file_.Open(path_, error_)) {
      failed_ = true;
      return false;
    }
    stream_ = std::make_unique<GifStream>(file_.Stream());
    GifStream& out = *stream_;
    out.Bytes("GIF89a", 6);
    out.Word(kScreenWidth);
    out.Word(kScreenHeight);
    out.Byte(0x80 | (7 << 4) | (kTableBits - 1));  // global table, 8-bit colour
    out.Byte(0);                                    // background: index 0
    out.Byte(0);                                    // square pixels
    for (int i = 0; i < kTableSize; ++i) {
      Rgb shown = i < 16 ? raster.Shown(i) : Rgb{0, 0, 0};
      out.Byte(shown.r);
      out.Byte(shown.g);
      out.Byte(shown.b);
    }
    // Loop for ever: the application extension that viewers look for.
    out.Bytes("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    return true;
  }

  void AddImage(const Raster& raster, int delay) {
    if (failed_) return;
    bool first = !stream_;
    if (first && !Start(raster)) return;
    Rect rect{0, 0, kScreenWidth, kScreenHeight};
    if (!first) {
      rect = ChangedRect(raster, previous_);
      if (rect.width == 0) rect = {0, 0, 1, 1};  // nothing changed: one clear pixel
    }
    pixels_.resize(static_cast<size_t>(rect.width) * rect.height);
    uint8_t* out = pixels_.data();
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
      const uint8_t* now = raster.pixels[y] + rect.left;
      if (first)
        std::memcpy(out, now, static_cast<size_t>(rect.width));
      else
        MarkUnchanged(now, previous_.pixels[y] + rect.left, out, rect.width);
      out += rect.width;
    }
    GifStream& gif = *stream_;
    // Graphic control: drawn over what is there, the delay, transparency.
    gif.Bytes("\x21\xF9\x04", 3);
    gif.Byte((1 << 2) | (first ? 0 : 1));
    gif.Word(delay);
    gif.Byte(first ? 0 : kTransparent);
    gif.Byte(0);
    gif.Byte(0x2C);  // image descriptor, no table of its own
    gif.Word(rect.left);
    gif.Word(rect.top);
    gif.Word(rect.width);
    gif.Word(rect.height);
    gif.Byte(0);
    gif.Byte(kTableBits);  // LZW minimum code size
    lzw_.Encode(pixels_.data(), pixels_.size(), gif);
    if (!gif.Ok()) {
      Fail();
      return;
    }
    std::memcpy(previous_.pixels, raster.pixels, sizeof previous_.pixels);
  }

  std::string path_;
  AtomicFile file_;
  std::unique_ptr<GifStream> stream_;
  LzwEncoder lzw_;
  bool failed_ = false;
  std::string error_;
  Raster previous_{};
  std::vector<uint8_t> pixels_;
};

}  // namespace

std::unique_ptr<SurfaceRecorder> MakeGifRecorder(const std::string& path) {
  return std::make_unique<GifRecorder>(path);
}
