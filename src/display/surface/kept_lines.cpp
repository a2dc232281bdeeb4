#include "display/surface/kept_lines.h"

#include <cstring>

#include "display/surface/layer_lines.h"
#include "display/surface/raster.h"

namespace {

constexpr int kMostLines = 8;  // a frame's construction is three
constexpr int kMostStrays = 32;

struct KeptLine {
  int x1, y1, x2, y2;
  int from;       // its first byte in keptBytes
  bool exact;     // no stray changed under it: its bytes stand for the layer's
  bool restored;
};

KeptLine lines[kMostLines];
int lineCount = 0, unrestored = 0;
uint8_t keptBytes[kMostLines * kScreenWidth];
uint32_t keptAt[kMostLines * kScreenWidth];  // where each kept byte lies
int keptUsed = 0;
uint8_t keptColour = 0;  // every kept line's, so that one test tells them apart

enum class Strays { kUnknown, kKnown, kTooMany };
Strays strays = Strays::kUnknown;
int strayAt[kMostStrays];  // offsets from the first pixel
int strayCount = 0;

// The picture as one run of bytes, as the strays' offsets count them.
const uint8_t* Bytes(const Raster& raster) { return &raster.pixels[0][0]; }

// The name of the base the picture stands on (see StandingLines), 0 for
// none. While the strays are known, the picture off the kept pixels is the
// layer with the strays; a name is given when no line is kept, so that the
// first byte kept at each pixel under a name is that base's, and a base
// that changes loses its name until then.
uint32_t baseName = 0, lastBaseName = 0;

void NameBaseIfClear() {
  if (strays != Strays::kKnown || keptUsed != 0 || baseName != 0) return;
  if (++lastBaseName == 0) ++lastBaseName;
  baseName = lastBaseName;
}

void FindStrays(const Raster& raster, const Raster& layer) {
  strays = Strays::kKnown;
  strayCount = 0;
  const uint8_t* now = Bytes(raster);
  const uint8_t* under = Bytes(layer);
  for (int at = 0; at < kScreenWidth * kScreenHeight; at += 8) {
    uint64_t a, b;
    std::memcpy(&a, now + at, 8);
    std::memcpy(&b, under + at, 8);
    if (a == b) continue;
    for (int i = at; i < at + 8; ++i) {
      if (now[i] == under[i]) continue;
      if (strayCount == kMostStrays) {
        strays = Strays::kTooMany;  // lines are drawn plainly until the layer is made anew
        baseName = 0;
        return;
      }
      strayAt[strayCount++] = i;
    }
  }
}

// A restore may have put a stray's pixel back to the layer's.
void DropMendedStrays(const Raster& raster, const Raster& layer) {
  int left = 0;
  for (int i = 0; i < strayCount; ++i)
    if (Bytes(raster)[strayAt[i]] != Bytes(layer)[strayAt[i]]) strayAt[left++] = strayAt[i];
  if (left != strayCount) baseName = 0;
  strayCount = left;
}

bool SameEnds(const KeptLine& line, int x1, int y1, int x2, int y2) {
  return line.x1 == x1 && line.y1 == y1 && line.x2 == x2 && line.y2 == y2;
}

}  // namespace

void ForgetKeptLines() {
  ForgetLayerLines();
  lineCount = unrestored = keptUsed = 0;
  strays = Strays::kUnknown;
  baseName = 0;
}

void NoteOtherDrawing() {
  if (strays == Strays::kKnown) strays = Strays::kUnknown;
  baseName = 0;
}

StandingLines StandingKeptLines() {
  if (!baseName) return {};
  return {baseName, keptUsed, keptAt, keptBytes};
}

void DrawLineKeeping(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2,
                     uint8_t colour) {
  if (unrestored == 0) lineCount = keptUsed = 0;
  if (strays == Strays::kUnknown) FindStrays(raster, layer);
  NameBaseIfClear();
  if (strays != Strays::kKnown || lineCount == kMostLines ||
      (lineCount > 0 && colour != keptColour)) {
    PlotLine(raster, x1, y1, x2, y2, colour);
    NoteOtherDrawing();  // its pixels differ from the layer's
    return;
  }
  uint8_t before[kMostStrays];
  for (int i = 0; i < strayCount; ++i) before[i] = Bytes(raster)[strayAt[i]];
  KeptLine& line = lines[lineCount++];
  line = {x1, y1, x2, y2, keptUsed, true, false};
  keptUsed +=
      PlotLineKeeping(raster, x1, y1, x2, y2, colour, keptBytes + keptUsed, keptAt + keptUsed);
  keptColour = colour;
  ++unrestored;
  for (int i = 0; i < strayCount; ++i)
    if (Bytes(raster)[strayAt[i]] != before[i]) line.exact = false;
}

void RestoreFromLayer(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2) {
  KeptLine* kept = nullptr;
  for (int i = 0; i < lineCount && !kept; ++i)
    if (!lines[i].restored && SameEnds(lines[i], x1, y1, x2, y2)) kept = &lines[i];
  if (kept) {
    kept->restored = true;
    --unrestored;
  }
  if (!kept)
    RestoreAlongLayer(raster, layer, x1, y1, x2, y2);
  else if (kept->exact)
    RestoreLineKept(raster, layer, x1, y1, x2, y2, keptColour, keptBytes + kept->from);
  else
    RestoreLine(raster, layer, x1, y1, x2, y2);
  if (strayCount) DropMendedStrays(raster, layer);
}
