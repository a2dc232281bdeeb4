#include "display/surface/layer_lines.h"

#include <cstdint>

#include "display/surface/raster.h"

namespace {

// The wipes are kept in the order they come, each with the layer's bytes
// off colour 0 along its line. The animation wipes the same lines in the
// same order every cycle, so a wipe is looked for only where the last one
// left off; any other is put back plainly and kept at the end. A run of
// wipes at the end that repeats the first ones is the cycle come round
// again (a single line may come again at any time: the ends are whole
// pixels, and a frame often has the same ones as the frame before), and
// the kept order is then followed from there. A cycle is 18,852 wipes and
// about 234,000 bytes; the bounds hold one with room to spare, and when
// either fills up the kept wipes start again.
constexpr int kMostWipes = 1 << 15;
constexpr int kMostBytes = 1 << 20;
constexpr int kRoundAgain = 12;  // wipes, four frames

struct Wipe {
  uint64_t ends;
  uint32_t from, count;  // its bytes in `bytes`
};

struct Kept {
  Wipe wipes[kMostWipes];
  // A byte off colour 0 in the low eight bits, its offset from the first
  // pixel above them.
  uint32_t bytes[kMostBytes];
  int wipeCount = 0;
  int next = 0;   // where the last wipe found left off
  int alike = 0;  // how many of the last kept wipes repeat the first ones
};

long fromKept = 0;
Kept* kept = nullptr;  // made on first use: a window's paced frames never need it

uint64_t Ends(int x1, int y1, int x2, int y2) {
  auto part = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
  return part(x1) | part(y1) << 16 | part(x2) << 32 | part(y2) << 48;
}

const Wipe* Find(uint64_t ends) {
  if (kept->next == kept->wipeCount) return nullptr;
  if (kept->wipes[kept->next].ends == ends) return &kept->wipes[kept->next++];
  kept->next = kept->wipeCount;  // off the kept order
  kept->alike = 0;
  return nullptr;
}

void NoteRepeat(uint64_t ends) {
  Kept& k = *kept;
  if (k.wipeCount < 4 * kRoundAgain) return;
  if (k.wipes[k.alike].ends == ends) {
    ++k.alike;
  } else {
    k.alike = k.wipes[0].ends == ends ? 1 : 0;
  }
}

// The plain restore, kept at the end.
void RestoreAndKeep(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2,
                    uint64_t ends) {
  Kept& k = *kept;
  uint32_t from = 0;
  if (k.wipeCount > 0) from = k.wipes[k.wipeCount - 1].from + k.wipes[k.wipeCount - 1].count;
  if (k.wipeCount == kMostWipes || from > kMostBytes - kScreenWidth) {
    k.wipeCount = k.alike = 0;
    from = 0;
  }
  NoteRepeat(ends);
  uint32_t* out = k.bytes + from;
  RestoreLineNoting(raster, layer, x1, y1, x2, y2, out);
  k.wipes[k.wipeCount++] = {ends, from, static_cast<uint32_t>(out - (k.bytes + from))};
  k.next = k.wipeCount;
  if (k.alike == kRoundAgain) {  // round again: follow the kept order
    k.wipeCount -= kRoundAgain;
    k.next = kRoundAgain;
    k.alike = 0;
  }
}

}  // namespace

void ForgetLayerLines() {
  if (kept) kept->wipeCount = kept->next = kept->alike = 0;
}

void RestoreAlongLayer(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2) {
  if (!kept) kept = new Kept;
  const uint64_t ends = Ends(x1, y1, x2, y2);
  const Wipe* wipe = Find(ends);
  if (!wipe) {
    RestoreAndKeep(raster, layer, x1, y1, x2, y2, ends);
    return;
  }
  ++fromKept;
  PlotLine(raster, x1, y1, x2, y2, 0);
  uint8_t* pixels = raster.pixels[0];
  const uint32_t* byte = kept->bytes + wipe->from;
  for (const uint32_t* end = byte + wipe->count; byte != end; ++byte)
    pixels[*byte >> 8] = static_cast<uint8_t>(*byte);
}

long LayerWipesFromKept() { return fromKept; }
