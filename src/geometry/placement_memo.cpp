#include <cstring>

#include "geometry/geometry.h"

// A frame places the construction for its angle, and the animation comes
// back to the same angles every ten turns: the same 6,284 angles from 0,
// for as long as it runs. Everything a placement leaves in the state is a
// function of the angle and the focus, so it is kept once worked out and
// copied back when they come again, value for value.

namespace {

// One slot per hundredth of a radian, as for Cos and Sin: the angles of a
// cycle never share one; any other angle shares a slot and replaces what
// it holds.
constexpr int kSlots = 8192;
constexpr double kSlotsPerRadian = 100.0;
constexpr double kLargestKept = 1e6;

struct Placement {
  uint64_t angle = 0;  // ~bits of the angle; 0 (a NaN's bits) when empty
  uint64_t f2x = 0, f2y = 0;
  bool scratchWritten = false;  // the intersection's general case ran
  StoredReal cosT, sinT, midX, midY, dirX, dirY, lineC;
  StoredReal ptX[4], ptY[4];
  StoredReal quadA, quadB, quadC, disc;
  int16_t sx[4], sy[4];
};

Placement* slots = nullptr;  // made on first use: most runs never need it

uint64_t KeyOf(StoredReal value) {
  const double v = value.Value();
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return ~bits;
}

Placement* SlotFor(StoredReal t) {
  const double angle = t.Value();
  if (!(angle < kLargestKept && angle > -kLargestKept)) return nullptr;
  if (!slots) slots = new Placement[kSlots];
  const auto index = static_cast<int64_t>(angle * kSlotsPerRadian + 0.5);
  return &slots[static_cast<uint64_t>(index) & (kSlots - 1)];
}

}  // namespace

bool RecallPlacement(StoredReal t) {
  const Placement* kept = SlotFor(t);
  ProgramState& s = state;
  if (!kept || kept->angle != KeyOf(t) || kept->f2x != KeyOf(s.f2x) || kept->f2y != KeyOf(s.f2y))
    return false;
  s.cosT = kept->cosT, s.sinT = kept->sinT;
  s.midX = kept->midX, s.midY = kept->midY;
  s.dirX = kept->dirX, s.dirY = kept->dirY;
  s.lineC = kept->lineC;
  for (int i = 1; i <= 3; ++i) {
    s.ptX[i] = kept->ptX[i], s.ptY[i] = kept->ptY[i];
    s.sx[i] = kept->sx[i], s.sy[i] = kept->sy[i];
  }
  if (kept->scratchWritten) {
    s.quadA = kept->quadA, s.quadB = kept->quadB;
    s.quadC = kept->quadC, s.disc = kept->disc;
  }
  return true;
}

void KeepPlacement(StoredReal t, bool scratchWritten) {
  Placement* slot = SlotFor(t);
  if (!slot) return;
  const ProgramState& s = state;
  slot->angle = KeyOf(t);
  slot->f2x = KeyOf(s.f2x);
  slot->f2y = KeyOf(s.f2y);
  slot->scratchWritten = scratchWritten;
  slot->cosT = s.cosT, slot->sinT = s.sinT;
  slot->midX = s.midX, slot->midY = s.midY;
  slot->dirX = s.dirX, slot->dirY = s.dirY;
  slot->lineC = s.lineC;
  for (int i = 1; i <= 3; ++i) {
    slot->ptX[i] = s.ptX[i], slot->ptY[i] = s.ptY[i];
    slot->sx[i] = s.sx[i], slot->sy[i] = s.sy[i];
  }
  slot->quadA = s.quadA, slot->quadB = s.quadB;
  slot->quadC = s.quadC, slot->disc = s.disc;
}
