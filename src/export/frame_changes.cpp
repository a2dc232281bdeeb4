/*
 * Compares two images inside a box and lists the pixels that differ, with their new values,
 * growing a rectangle around them.
 */
#include "export/frame_changes.h"

#include <cstring>

void FindChanges(const Raster& now, const Raster& before, const PixelBox& box,
                 std::vector<Change>& changes, PixelBox& rect) {
  // Sixteen compared at a time: nearly all of them are the same.
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  using Words2 = uint64_t __attribute__((vector_size(16)));
  if (box.Empty()) return;
  for (int y = box.top; y <= box.bottom; ++y) {
    const uint8_t* a = now.pixels[y];
    const uint8_t* b = before.pixels[y];
    const size_t rowStart = changes.size();
    int x = box.left;
    // `box.right` is inclusive, hence the + 1. A box from 3 to 20 takes one block, 3 to 18, and
    // leaves 19 and 20 to the loop below.
    for (; x + 16 <= box.right + 1; x += 16) {
      Bytes16 va, vb;
      std::memcpy(&va, a + x, 16);
      std::memcpy(&vb, b + x, 16);
      // Unequal bytes become 0xFF, so the two halves or-ed together are zero only when all 16
      // pixels match.
      Words2 differs = reinterpret_cast<Words2>(va != vb);
      if (!(differs[0] | differs[1])) continue;
      for (int k = 0; k < 16; ++k)
        if (a[x + k] != b[x + k])
          changes.push_back({static_cast<int16_t>(x + k), static_cast<int16_t>(y), a[x + k]});
    }
    for (; x <= box.right; ++x)
      if (a[x] != b[x]) changes.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), a[x]});
    if (changes.size() > rowStart) {
      // A row's changes are in x order, so its first and last bound it.
      rect.Add(changes[rowStart].x, y, changes[rowStart].x, y);
      rect.Add(changes.back().x, y, changes.back().x, y);
    }
  }
}
