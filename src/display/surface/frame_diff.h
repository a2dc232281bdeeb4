// One frame's difference from the frame before it, worked out once by the
// surface for everyone who records or shows it, and the tiles that hold the
// changes. A frame changes few of the pixels in its box, scattered along
// lines, so the box is compared many bytes at a time and only the words that
// differ are looked at byte by byte.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/graphics.h"

namespace frame_diff {

// The differing bytes of `words` 8-byte words from `x` on row `y`, left to
// right; `before` takes the new bytes.
template <typename Each>
void EachChangedByte(const uint8_t* row, uint8_t* before, int x, int words, int y, Each& each) {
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
      each(at, y, row[at]);
    }
  }
}

}  // namespace frame_diff

// Calls `each(x, y, index)` for every pixel inside `box` (widened to whole
// 8-pixel words) where `now` differs from `before`, row by row and left to
// right, and brings `before` up to date there.
template <typename Each>
void ForEachChangedPixel(const Raster& now, Raster& before, const PixelBox& box, Each each) {
  if (box.Empty()) return;
  using Words2 = uint64_t __attribute__((vector_size(16)));
  const int from = box.left & ~7, end = (box.right | 7) + 1;
  for (int y = box.top; y <= box.bottom; ++y) {
    const uint8_t* row = now.pixels[y];
    uint8_t* seen = before.pixels[y];
    int group = from;
    for (; group + 64 <= end; group += 64) {
      Words2 a[4], b[4];
      std::memcpy(a, row + group, 64);
      std::memcpy(b, seen + group, 64);
      const Words2 d = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]);
      if (!(d[0] | d[1])) continue;  // nearly every group
      frame_diff::EachChangedByte(row, seen, group, 8, y, each);
    }
    if (group < end) frame_diff::EachChangedByte(row, seen, group, (end - group) / 8, y, each);
  }
}

// The surface's one copy of the frame before, to work each frame's changes
// out against.
class ChangeFinder {
 public:
  // What changed in `now` since the last call, every change lying in `touched`.
  const FrameChanges& Find(const Raster& now, const PixelBox& touched);

 private:
  Raster before_{};
  FrameChanges changes_;
};

// Which tiles of `Tile` x `Tile` pixels hold a changed pixel: a display is
// handed the changed parts in such tiles, small enough to leave most of a
// frame out, large enough to keep the requests few.
template <int Tile>
class ChangedTiles {
 public:
  static constexpr int kAcross = kScreenWidth / Tile, kDown = kScreenHeight / Tile;
  static_assert(kScreenWidth % Tile == 0 && kScreenHeight % Tile == 0);

  ChangedTiles() : marks_(static_cast<size_t>(kAcross) * kDown, 0) {}
  void Mark(int x, int y) { marks_[(y / Tile) * kAcross + x / Tile] = 1; }
  // The marked tiles as runs along each row, top to bottom and left to
  // right; the marks are cleared for the next frame.
  const std::vector<PixelBox>& TakeRuns() {
    runs_.clear();
    for (int ty = 0; ty < kDown; ++ty) {
      uint8_t* row = &marks_[static_cast<size_t>(ty) * kAcross];
      uint8_t* const rowEnd = row + kAcross;
      for (uint8_t* at = std::find(row, rowEnd, 1); at != rowEnd; at = std::find(at, rowEnd, 1)) {
        uint8_t* const end = std::find(at, rowEnd, 0);
        std::fill(at, end, 0);
        const int tx = static_cast<int>(at - row), endX = static_cast<int>(end - row);
        runs_.push_back({tx * Tile, ty * Tile, endX * Tile - 1, (ty + 1) * Tile - 1});
        at = end;
      }
    }
    return runs_;
  }

 private:
  std::vector<uint8_t> marks_;
  std::vector<PixelBox> runs_;
};
