// WebpFromGif: the run's GIF read back (the file checked, its images found,
// each drawn in turn) and handed to the WebP export image by image.
#include "export/webp_from_gif.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "export/atomic_file.h"
#include "export/gif_export.h"
#include "export/gif_lzw.h"
#include "export/webp_export.h"

namespace {

constexpr int kMaxCodes = 4096;  // 12-bit codes

// Sub-blocks from `at` to their terminator; false past the end of `bytes`.
bool SkipBlocks(const std::vector<uint8_t>& bytes, size_t& at) {
  while (at < bytes.size()) {
    const size_t size = bytes[at];
    at += 1 + size;
    if (size == 0) return true;
  }
  return false;
}

int Word(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// Into `pixels`, sized to the count wanted; false when damaged or too short.
bool DecodeLzw(const std::vector<uint8_t>& bytes, size_t at, std::vector<uint8_t>& pixels) {
  if (at >= bytes.size()) return false;
  const int minimum = bytes[at++];
  if (minimum < 2 || minimum > 8) return false;
  const int clear = 1 << minimum, end = clear + 1;
  uint16_t prefix[kMaxCodes];
  uint8_t suffix[kMaxCodes], first[kMaxCodes];  // a string's last and first pixel
  uint8_t stack[kMaxCodes];
  std::iota(suffix, suffix + clear, uint8_t{0});  // each root code its own pixel
  std::iota(first, first + clear, uint8_t{0});
  int width = minimum + 1, available = clear + 2, previous = -1;
  uint32_t bits = 0;
  int bitCount = 0;
  size_t out = 0, blockLeft = 0;
  for (;;) {
    while (bitCount < width) {
      if (blockLeft == 0) {
        if (at >= bytes.size() || bytes[at] == 0) return out == pixels.size();
        blockLeft = bytes[at++];
      }
      if (at >= bytes.size()) return false;
      bits |= static_cast<uint32_t>(bytes[at++]) << bitCount;
      bitCount += 8;
      --blockLeft;
    }
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    bitCount -= width;
    if (code == clear) {
      width = minimum + 1;
      available = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end) return out == pixels.size();
    int string = code, depth = 0;
    if (previous < 0) {
      if (code >= clear) return false;
    } else if (code > available) {
      return false;
    } else if (available < kMaxCodes) {
      // A code just being made (KwKwK) ends with its own first pixel.
      prefix[available] = static_cast<uint16_t>(previous);
      suffix[available] = first[code == available ? previous : code];
      first[available] = first[previous];
      ++available;
    }
    while (string >= clear) {
      stack[depth++] = suffix[string];
      string = prefix[string];
    }
    stack[depth++] = static_cast<uint8_t>(string);
    if (out + depth > pixels.size()) return false;
    while (depth > 0) pixels[out++] = stack[--depth];
    if (available >= (1 << width) && width < 12) ++width;
    previous = code;
  }
}

constexpr size_t kTableAt = 13, kTableBytes = 3 * gif::kTableSize;

}  // namespace

bool WebpFromGif::Open(const std::string& gifPath, const std::string& webpPath,
                       std::string& error) {
  gifPath_ = gifPath;
  bytes_.clear();
  images_.clear();
  next_ = 0;
  if (!ReadWhole(gifPath, bytes_, error)) return false;
  error = "cannot read " + gifPath + ": not a GIF of this program's";
  // The export's header: the screen's size, a table whose first colour is the background.
  const std::vector<uint8_t>& b = bytes_;
  if (b.size() < kTableAt + kTableBytes || std::memcmp(b.data(), "GIF89a", 6) != 0 ||
      Word(b, 6) != kScreenWidth || Word(b, 8) != kScreenHeight ||
      (b[10] & 0x87) != (0x80 | (gif::kTableBits - 1)))
    return false;
  const Rgb* palette = ShownPalette();
  const Rgb* found = std::find_if(palette, palette + gif::kColours, [&](Rgb c) {
    return c.r == b[kTableAt] && c.g == b[kTableAt + 1] && c.b == b[kTableAt + 2];
  });
  raster_->background = static_cast<uint8_t>(found - palette);
  if (found == palette + gif::kColours || !FindImages()) return false;
  webp_ = MakeWebpRecorder(webpPath);
  return true;
}

// Each image with the graphic control before it; other extensions passed over.
bool WebpFromGif::FindImages() {
  const std::vector<uint8_t>& b = bytes_;
  size_t at = kTableAt + kTableBytes;
  int delay = 0, transparent = -1;
  while (at < b.size()) {
    const uint8_t kind = b[at++];
    if (kind == 0x3B) return !images_.empty();  // the trailer
    if (kind == 0x21) {
      if (at + 1 >= b.size()) return false;
      if (b[at] == 0xF9 && at + 6 < b.size() && b[at + 1] == 4) {
        delay = Word(b, at + 3);
        transparent = (b[at + 2] & 1) ? b[at + 5] : -1;
      }
      ++at;
      if (!SkipBlocks(b, at)) return false;
    } else if (kind == 0x2C) {
      if (at + 10 > b.size() || (b[at + 8] & 0xC0) != 0) return false;  // a table of its own, interlaced
      const Image image{at + 9, Word(b, at), Word(b, at + 2), Word(b, at + 4), Word(b, at + 6), delay, transparent};
      const bool whole = image.width == kScreenWidth && image.height == kScreenHeight;
      if (image.width <= 0 || image.height <= 0 || image.left + image.width > kScreenWidth ||
          image.top + image.height > kScreenHeight || (images_.empty() && !whole))
        return false;
      images_.push_back(image);
      at += 10;
      if (!SkipBlocks(b, at)) return false;
      delay = 0;
      transparent = -1;
    } else {
      return false;
    }
  }
  return false;  // no trailer
}

bool WebpFromGif::Draw(int& delay) {
  const Image& image = images_[next_];
  pixels_.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!DecodeLzw(bytes_, image.data, pixels_)) return false;
  Raster& raster = *raster_;
  raster.touched = {image.left, image.top, image.left + image.width - 1,
                    image.top + image.height - 1};
  const uint8_t* pixel = pixels_.data();
  for (int y = image.top; y < image.top + image.height; ++y)
    for (int x = image.left; x < image.left + image.width; ++x, ++pixel) {
      if (*pixel == image.transparent) continue;
      if (*pixel >= gif::kColours) return false;
      raster.pixels[y][x] = *pixel;
    }
  delay = image.delay;
  ++next_;
  return true;
}

// Every image but the last is a frame shown for its delay; the last is the
// final picture, which the WebP export holds as long as the GIF does.
bool WebpFromGif::Step(int count, std::string& error) {
  for (; count > 0 && webp_ && Done() < Images(); --count) {
    int delay = 0;
    if (!Draw(delay)) {
      error = "cannot read " + gifPath_ + ": its image " + std::to_string(Done() + 1) + " is damaged";
      webp_.reset();
      return false;
    }
    const FrameChanges& changes = changes_->Find(*raster_, raster_->touched);
    if (Done() < Images()) {
      webp_->OnDelay(*raster_, changes, delay * kMillisecondsPerGifUnit);
      continue;
    }
    const bool written = webp_->OnFinal(*raster_, changes, error);
    webp_.reset();
    return written;
  }
  if (!webp_ && Done() < Images()) {
    error = "the WebP was given up";
    return false;
  }
  return true;
}
