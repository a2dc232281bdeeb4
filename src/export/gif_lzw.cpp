#include "export/gif_lzw.h"

#include <algorithm>

namespace gif {

namespace {

constexpr int kClearCode = kTableSize;
constexpr int kEndCode = kTableSize + 1;
constexpr int kMaxCode = 4095;  // 12-bit codes

}  // namespace

LzwEncoder::LzwEncoder()
    : next_(static_cast<size_t>(kMaxCode + 1) * kColours),
      pathOf_(kMaxCode + 1),
      placeOn_(kMaxCode + 1),
      paths_(kMaxCode + 1),
      last_(kMaxCode) {}  // as if full, so that the first Reset clears everything

void LzwEncoder::Begin(Stream& out) {
  Reset();
  out.Code(kClearCode, width_);
  prefix_ = -1;
}

void LzwEncoder::Pixel(int pixel, Stream& out) {
  if (prefix_ < 0) {
    prefix_ = pixel;
    return;
  }
  if (pixel == kTransparent) return TransparentRun(1, out);
  uint16_t& longer = next_[static_cast<size_t>(prefix_) * kColours + pixel];
  if (longer) {
    prefix_ = longer;
    return;
  }
  Miss(longer, pixel, out);
}

void LzwEncoder::TransparentRun(size_t count, Stream& out) {
  if (count > 0 && prefix_ < 0) {
    prefix_ = kTransparent;
    --count;
  }
  while (count > 0) {
    std::vector<uint16_t>& path = paths_[pathOf_[prefix_]];
    const size_t place = placeOn_[prefix_];
    if (place + count < path.size()) {
      prefix_ = path[place + count];
      return;
    }
    // To the path's end; the next transparent pixel makes a new string.
    count -= path.size() - place;
    prefix_ = path.back();
    uint16_t none = 0;
    Miss(none, kTransparent, out);
  }
}

// A new string: the prefix's code goes out, the longer string takes the next
// code (on the prefix's path when the pixel is transparent), the pixel starts anew.
void LzwEncoder::Miss(uint16_t& longer, int pixel, Stream& out) {
  out.Code(prefix_, width_);
  const auto code = static_cast<uint16_t>(++last_);
  longer = code;
  uint16_t path;
  if (pixel == kTransparent) {
    path = pathOf_[prefix_];
  } else {
    path = static_cast<uint16_t>(pathCount_++);
    paths_[path].clear();
  }
  pathOf_[code] = path;
  placeOn_[code] = static_cast<uint16_t>(paths_[path].size());
  paths_[path].push_back(code);
  // Wider codes past each power of two; a full dictionary starts again.
  if (last_ >= (1 << width_) && width_ < 12) ++width_;
  if (last_ == kMaxCode) {
    out.Code(kClearCode, width_);
    Reset();
  }
  prefix_ = pixel;
}

void LzwEncoder::End(Stream& out) {
  out.Code(prefix_, width_);
  // The decoder counts a string for that code too, which can widen the end code.
  ++last_;
  if (last_ >= (1 << width_) && width_ < 12) ++width_;
  out.Code(kEndCode, width_);
  out.EndCodes();
}

// Only the codes handed out so far hold anything; each root starts a path.
void LzwEncoder::Reset() {
  std::fill_n(next_.begin(), static_cast<size_t>(last_ + 1) * kColours, 0);
  last_ = kEndCode;
  width_ = kTableBits + 1;
  for (int root = 0; root <= kTransparent; ++root) {
    pathOf_[root] = static_cast<uint16_t>(root);
    placeOn_[root] = 0;
    paths_[root].assign(1, static_cast<uint16_t>(root));
  }
  pathCount_ = kTransparent + 1;
}

}  // namespace gif
