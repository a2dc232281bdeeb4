#include <gtest/gtest.h>

#include "geometry/geometry.h"

namespace {

constexpr Extended kAngleLimit = 62.83185307179586L;
constexpr Extended kFinalOffset = 1.2566370614359172L;

void ExpectLibraryValues(StoredReal t) {
  StoredReal cosT, sinT;
  CosSin(t, cosT, sinT);
  ASSERT_EQ(cosT.Bits(), StoredReal(Cos(t)).Bits()) << static_cast<double>(t.Value());
  ASSERT_EQ(sinT.Bits(), StoredReal(Sin(t)).Bits()) << static_cast<double>(t.Value());
}

// Every angle of the cycle as the animation steps it, and the final
// picture's offsets from each, twice over: the first time computed, then
// kept (the offsets share slots with the cycle's angles and push them out).
TEST(CosSinTable, EveryAngleOfTheCycleGivesTheLibraryValues) {
  for (int pass = 0; pass < 2; ++pass) {
    StoredReal angle = 0.0L;
    StoredReal step = 0.01L;
    for (int frame = 0; frame <= 6284; ++frame) {
      ExpectLibraryValues(angle);
      ExpectLibraryValues(angle + kFinalOffset);
      ExpectLibraryValues(angle - kFinalOffset);
      angle = angle + step;
      if (angle > kAngleLimit) angle = 0.0L;
    }
  }
}

// Angles that share a slot, taken in turn, and ones too large for a slot.
TEST(CosSinTable, AnglesSharingASlotEachGetTheirOwn) {
  StoredReal a = 0.01L;
  StoredReal b = 0.010001L;  // the same hundredth
  StoredReal c = 0.01L + 81.92L;  // 8192 hundredths on
  for (int i = 0; i < 3; ++i)
    for (StoredReal t : {a, b, c, StoredReal(-0.01L), StoredReal(1e7L), StoredReal(-3e30L)})
      ExpectLibraryValues(t);
}

}  // namespace
