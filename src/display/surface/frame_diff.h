// One frame's difference from the frame before it, worked out once by the
// surface for everyone who records or shows it, and the tiles that hold the
// changes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/graphics.h"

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
