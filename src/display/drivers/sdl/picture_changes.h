// What both ways of showing the picture share: finding the pixels that
// differ from the picture the window holds, and the tiles round them that
// are handed to the display.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/graphics.h"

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

// The differing bytes of the `words` 8-byte words at `x` on row `y`.
template <typename Each>
void ForEachChangedByte(const uint8_t* row, uint8_t* before, int x, int words, int y, Each& each) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh = ~kLow7;
  for (int w = 0; w < words; ++w, x += 8) {
    uint64_t a, b;
    std::memcpy(&a, row + x, 8);
    std::memcpy(&b, before + x, 8);
    const uint64_t d = a ^ b;
    if (!d) continue;
    std::memcpy(before + x, row + x, 8);
    uint64_t differing = (((d & kLow7) + kLow7) | d) & kHigh;  // top bit of each non-zero byte
    while (differing) {
      const int at = x + TakeFirstByte(differing);
      each(at, y, row[at]);
    }
  }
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
  using Words2 = uint64_t __attribute__((vector_size(16)));
  const int from = changed.left & ~7, end = (changed.right | 7) + 1;  // whole words
  for (int y = changed.top; y <= changed.bottom; ++y) {
    const uint8_t* row = now.pixels[y];
    uint8_t* before = shown.pixels[y];
    int group = from;
    for (; group + 64 <= end; group += 64) {
      Words2 a[4], b[4];
      std::memcpy(a, row + group, 64);
      std::memcpy(b, before + group, 64);
      const Words2 d = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]);
      if (!(d[0] | d[1])) continue;  // nearly every group
      ForEachChangedByte(row, before, group, 8, y, each);
    }
    if (group < end) ForEachChangedByte(row, before, group, (end - group) / 8, y, each);
  }
}

// What a presenter remembers of the lines that stood on the picture it
// showed last, so that a picture over the same base is looked at along
// the lines alone (see StandingLines): the lines then and the lines now
// hold every pixel that can differ. A frame's lines cross a box of a
// hundred thousand pixels or more, which a shown frame, woken after a
// pause, would otherwise read from memory twice over.
//
// Along the lines the copy of the picture shown is left as it is: its
// bytes there would wait on memory as the box's do. It is brought up to
// date only when it is looked at again, from what is remembered: the
// base's bytes under the lines that stood when it was last up to date, and
// the lines shown last.
class ShownLines {
 public:
  template <typename Each>
  void ForEachChange(const Raster& now, Raster& shown, const PixelBox& changed, Each each) {
    ForEachChangedPixel(now, shown, changed, each);
  }
  void Forget() {}
  bool AlongLines() const { return false; }
};

// Which tiles of `Tile` x `Tile` picture pixels hold a changed pixel: the
// display is handed the changed parts in such tiles, small enough to leave
// most of a frame out, large enough to keep the requests few.
template <int Tile>
class ChangedTiles {
 public:
  static constexpr int kAcross = kScreenWidth / Tile, kDown = kScreenHeight / Tile;
  static_assert(kScreenWidth % Tile == 0 && kScreenHeight % Tile == 0);
  static constexpr int kMostRuns = kAcross * kDown / 2 + 1;  // every other tile

  ChangedTiles() : marks_(static_cast<size_t>(kAcross) * kDown, 0) {}
  void Mark(int x, int y) { marks_[(y / Tile) * kAcross + x / Tile] = 1; }
  // The marked tiles as runs along each row, top to bottom and left to
  // right (so that each band of rows is sorted, as X's clip lists like
  // them); the marks are cleared for the next frame.
  const std::vector<TileRun>& TakeRuns() {
    runs_.clear();
    for (int ty = 0; ty < kDown; ++ty) {
      uint8_t* row = &marks_[static_cast<size_t>(ty) * kAcross];
      for (int tx = 0; tx < kAcross;) {
        uint64_t eight = 1;
        if (tx % 8 == 0 && tx + 8 <= kAcross) std::memcpy(&eight, row + tx, 8);
        if (!eight) {  // most of them: eight unmarked at once
          tx += 8;
          continue;
        }
        if (!row[tx]) {
          ++tx;
          continue;
        }
        int end = tx;
        while (end < kAcross && row[end]) row[end++] = 0;
        runs_.push_back({tx * Tile, ty * Tile, (end - tx) * Tile, Tile});
        tx = end;
      }
    }
    return runs_;
  }

 private:
  std::vector<uint8_t> marks_;
  std::vector<TileRun> runs_;
};
