#include "display/surface/layer_lines.h"

#include <cstdint>

#include "display/surface/raster.h"

namespace {

// The wipes are kept in the order they come, by their ends. The animation
// wipes the same lines in the same order every cycle, so a wipe is looked
// for only where the last one left off; any other is put back plainly and
// kept at the end. A run of wipes at the end that repeats the first ones
// is the cycle come round again (a single line may come again at any time:
// the ends are whole pixels, and a frame often has the same ones as the
// frame before), and the kept order is then followed from there.
//
// A kept wipe's bytes off colour 0 are noted the first time it comes again,
// and it is put back from them from then on: noting costs a wipe a sixth
// more than the plain one, which a run that never comes round should not
// pay. A cycle is 18,852 wipes and about 234,000 bytes, three bytes each
// kept; the bounds hold one with room to spare, and when either fills up
// the kept wipes start again.
constexpr int kMostWipes = 1 << 15;
constexpr int kMostBytes = 1 << 20;
constexpr int kRoundAgain = 12;  // wipes, four frames
constexpr uint32_t kNotNoted = ~uint32_t{0};

struct Wipe {
  uint64_t ends;
  uint32_t from, count;  // its bytes in `bytes`; count kNotNoted before they are
};

struct Kept {
  Wipe wipes[kMostWipes];
  // The bytes off colour 0 as RestoreLineNoting notes them, and a spare.
  uint8_t bytes[kMostBytes * kNotedSize + 1];
  int wipeCount = 0, byteCount = 0;
  int next = 0;   // where the last wipe found left off
  int alike = 0;  // how many of the last kept wipes repeat the first ones

  void Clear() { wipeCount = byteCount = next = alike = 0; }
};

long fromKept = 0;
Kept* kept = nullptr;  // made on first use: a window's paced frames never need it

uint64_t Ends(int x1, int y1, int x2, int y2) {
  auto part = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
  return part(x1) | part(y1) << 16 | part(x2) << 32 | part(y2) << 48;
}

Wipe* Find(uint64_t ends) {
  Kept& k = *kept;
  if (k.next == k.wipeCount) return nullptr;
  if (k.wipes[k.next].ends == ends) return &k.wipes[k.next++];
  k.next = k.wipeCount;  // off the kept order
  k.alike = 0;
  return nullptr;
}

void NoteRepeat(uint64_t ends) {
  Kept& k = *kept;
  if (k.wipeCount < 4 * kRoundAgain) return;
  if (k.wipes[k.alike].ends == ends)
    ++k.alike;
  else
    k.alike = k.wipes[0].ends == ends ? 1 : 0;
}

// The plain restore, kept at the end.
void RestoreAndKeep(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2,
                    uint64_t ends) {
  Kept& k = *kept;
  if (k.wipeCount == kMostWipes) k.Clear();
  NoteRepeat(ends);
  RestoreLine(raster, layer, x1, y1, x2, y2);
  k.wipes[k.wipeCount++] = {ends, 0, kNotNoted};
  k.next = k.wipeCount;
  if (k.alike == kRoundAgain) {  // round again: follow the kept order
    k.wipeCount -= kRoundAgain;
    k.next = kRoundAgain;
    k.alike = 0;
  }
}

// The plain restore of a wipe come again, noting its bytes.
void RestoreAndNote(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2,
                    Wipe& wipe) {
  Kept& k = *kept;
  if (k.byteCount > kMostBytes - kScreenWidth) {
    k.Clear();
    RestoreLine(raster, layer, x1, y1, x2, y2);
    return;
  }
  // The layer holds colour indices only: whatever draws into it draws one.
  const int count =
      RestoreLineNoting(raster, layer, x1, y1, x2, y2, k.bytes + k.byteCount * kNotedSize);
  wipe.from = static_cast<uint32_t>(k.byteCount);
  wipe.count = static_cast<uint32_t>(count);
  k.byteCount += count;
}

}  // namespace

void ForgetLayerLines() {
  if (kept) kept->Clear();
}

void RestoreAlongLayer(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2) {
  if (!kept) kept = new Kept;
  const uint64_t ends = Ends(x1, y1, x2, y2);
  Wipe* wipe = Find(ends);
  if (!wipe) {
    RestoreAndKeep(raster, layer, x1, y1, x2, y2, ends);
    return;
  }
  if (wipe->count == kNotNoted) {
    RestoreAndNote(raster, layer, x1, y1, x2, y2, *wipe);
    return;
  }
  ++fromKept;
  PlotLineThenPut(raster, x1, y1, x2, y2, 0, kept->bytes + wipe->from * kNotedSize,
                  static_cast<int>(wipe->count));
}

long LayerWipesFromKept() { return fromKept; }
