// What both ways of showing the picture share: finding the pixels that
// differ from the picture the window holds, and the tiles round them that
// are handed to the display.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/graphics.h"

// The display is handed the changed parts in tiles of this many pixels of
// the picture: small enough to leave most of a frame out, large enough to
// keep the requests few.
constexpr int kTile = 16;
constexpr int kTilesAcross = kScreenWidth / kTile;
constexpr int kTilesDown = kScreenHeight / kTile;
static_assert(kScreenWidth % kTile == 0 && kScreenHeight % kTile == 0);

// One run of changed tiles along a row, in picture pixels.
struct TileRun {
  int x, y, width, height;
};

// The bytes of `highBits` (one whose top bit is set for each byte of
// interest, in memory order) one at a time: the first's index, then it is
// cleared.
inline int TakeFirstByte(uint64_t& highBits) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  const int bit = 63 - __builtin_clzll(highBits);
  highBits &= ~(uint64_t{1} << bit);
  return (63 - bit) / 8;
#else
  const int bit = __builtin_ctzll(highBits);
  highBits &= highBits - 1;
  return bit / 8;
#endif
}

// Calls `each(x, y, index)` for every pixel inside `changed` where `now`
// differs from `shown`, and brings `shown` up to date. A frame changes a few
// thousand pixels of a box of a hundred thousand or more, scattered along
// lines, so the box is compared 64 bytes at a time with one branch for them
// all, and the differing bytes of a word are found from a mask rather than
// by a branch on each pixel (branches a processor cannot guess are what a
// scan pixel by pixel would cost).
template <typename Each>
void ForEachChangedPixel(const Raster& now, Raster& shown, const PixelBox& changed, Each each) {
  if (changed.Empty()) return;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh = ~kLow7;
  const int from = changed.left & ~7, to = changed.right | 7;  // whole words
  for (int y = changed.top; y <= changed.bottom; ++y) {
    const uint8_t* row = now.pixels[y];
    uint8_t* before = shown.pixels[y];
    for (int group = from; group <= to; group += 64) {
      const int words = std::min(8, (to + 1 - group) / 8);
      uint64_t diff[8], any = 0;
      for (int w = 0; w < words; ++w) {
        uint64_t a, b;
        std::memcpy(&a, row + group + 8 * w, 8);
        std::memcpy(&b, before + group + 8 * w, 8);
        diff[w] = a ^ b;
        any |= diff[w];
      }
      if (!any) continue;  // nearly every group
      for (int w = 0; w < words; ++w) {
        const uint64_t d = diff[w];
        if (!d) continue;
        const int at = group + 8 * w;
        std::memcpy(before + at, row + at, 8);
        uint64_t differing = (((d & kLow7) + kLow7) | d) & kHigh;  // top bit of each non-zero byte
        while (differing) {
          const int x = at + TakeFirstByte(differing);
          each(x, y, row[x]);
        }
      }
    }
  }
}

// Which tiles hold a changed pixel.
class ChangedTiles {
 public:
  ChangedTiles() : marks_(static_cast<size_t>(kTilesAcross) * kTilesDown, 0) {}
  void Mark(int x, int y) { marks_[(y / kTile) * kTilesAcross + x / kTile] = 1; }
  // The marked tiles as runs along each row, top to bottom and left to
  // right (so that each band of rows is sorted, as X's clip lists like
  // them); the marks are cleared for the next frame.
  const std::vector<TileRun>& TakeRuns();

 private:
  std::vector<uint8_t> marks_;
  std::vector<TileRun> runs_;
};

inline const std::vector<TileRun>& ChangedTiles::TakeRuns() {
  runs_.clear();
  for (int ty = 0; ty < kTilesDown; ++ty) {
    uint8_t* row = &marks_[static_cast<size_t>(ty) * kTilesAcross];
    for (int tx = 0; tx < kTilesAcross;) {
      if (!row[tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < kTilesAcross && row[end]) row[end++] = 0;
      runs_.push_back({tx * kTile, ty * kTile, (end - tx) * kTile, kTile});
      tx = end;
    }
  }
  return runs_;
}
