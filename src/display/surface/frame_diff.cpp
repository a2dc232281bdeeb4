#include "display/surface/frame_diff.h"

#include <bit>
#include <cstring>

namespace {

// The differing bytes of `words` 8-byte words from `x` on row `y`, left to
// right, added to `changes`; `before` takes the new bytes.
void AddChangedBytes(const uint8_t* row, uint8_t* before, int x, int words, int y,
                     FrameChanges& changes) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh = ~kLow7;
  for (int w = 0; w < words; ++w, x += 8) {
    uint64_t a, b;
    std::memcpy(&a, row + x, 8);
    std::memcpy(&b, before + x, 8);
    const uint64_t d = a ^ b;
    if (!d) continue;
    std::memcpy(before + x, row + x, 8);
    uint64_t differing = (((d & kLow7) + kLow7) | d) & kHigh;  // top bit of each non-zero byte
    // The lowest byte first, as in memory.
    if constexpr (std::endian::native == std::endian::big) differing = __builtin_bswap64(differing);
    for (; differing; differing &= differing - 1) {
      const int at = x + std::countr_zero(differing) / 8;
      changes.pixels.push_back({static_cast<int16_t>(at), static_cast<int16_t>(y), row[at]});
      changes.box.left = std::min(changes.box.left, at);
      changes.box.right = std::max(changes.box.right, at);
    }
  }
}

}  // namespace

// A frame changes few of the pixels in its box, scattered along lines, so
// the box (widened to whole 8-pixel words) is compared 64 bytes at a time
// and only the words that differ are looked at byte by byte.
const FrameChanges& ChangeFinder::Find(const Raster& now, const PixelBox& touched) {
  changes_.box = PixelBox();
  changes_.pixels.clear();
  if (touched.Empty()) return changes_;
  using Words2 = uint64_t __attribute__((vector_size(16)));
  const int from = touched.left & ~7, end = (touched.right | 7) + 1;
  for (int y = touched.top; y <= touched.bottom; ++y) {
    const uint8_t* row = now.pixels[y];
    uint8_t* seen = before_.pixels[y];
    int group = from;
    for (; group + 64 <= end; group += 64) {
      Words2 a[4], b[4];
      std::memcpy(a, row + group, 64);
      std::memcpy(b, seen + group, 64);
      const Words2 d = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]);
      if (!(d[0] | d[1])) continue;  // nearly every group
      AddChangedBytes(row, seen, group, 8, y, changes_);
    }
    if (group < end) AddChangedBytes(row, seen, group, (end - group) / 8, y, changes_);
  }
  if (!changes_.pixels.empty()) {
    changes_.box.top = changes_.pixels.front().y;
    changes_.box.bottom = changes_.pixels.back().y;
  }
  return changes_;
}
