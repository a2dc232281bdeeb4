#include <cstring>

#include "geometry/geometry.h"

// The animation takes Cos and Sin of the same angles again and again: the
// 6,284 angles of ten turns, then the same ones from 0 once more, and two
// offsets from them for the final picture. The x87 library functions
// reduce every argument the slow way, so each angle's results are kept,
// stored as the construction stores them, once they have been taken.

namespace {

// A slot per hundredth of a radian covers every angle of the cycle without
// two sharing one; any other angle shares a slot and simply replaces what
// it holds.
constexpr int kSlots = 8192;
constexpr double kSlotsPerRadian = 100.0;
// Beyond this the slot number is not worth computing (nor representable).
constexpr double kLargestKept = 1e6;

struct Slot {
  uint64_t key;  // ~bits of the angle; 0 (a NaN's bits) before first use
  StoredReal cos, sin;
};

Slot slots[kSlots];

uint64_t KeyOf(double angle) {
  uint64_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  return ~bits;
}

}  // namespace

void CosSin(StoredReal t, StoredReal& cosT, StoredReal& sinT) {
  const double angle = t.Value();
  if (!(angle < kLargestKept && angle > -kLargestKept)) {
    cosT = Cos(t);
    sinT = Sin(t);
    return;
  }
  const auto index = static_cast<int64_t>(angle * kSlotsPerRadian + 0.5);
  Slot& slot = slots[static_cast<uint64_t>(index) & (kSlots - 1)];
  const uint64_t key = KeyOf(angle);
  if (slot.key != key) {
    slot.cos = Cos(t);
    slot.sin = Sin(t);
    slot.key = key;
  }
  cosT = slot.cos;
  sinT = slot.sin;
}
