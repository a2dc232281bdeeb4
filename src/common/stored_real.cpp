#include "common/stored_real.h"

#include <cstring>

#include "common/process.h"

namespace {

constexpr int kSignificandBits = 40;
constexpr int kDroppedBits = 64 - kSignificandBits;

}  // namespace

double StoredReal::Round(Extended x) {
  if (x != x) RuntimeError(207);  // NaN: an invalid operation reached a store
  if (x == 0) return 0.0;         // -0 too: a zero is always +0
  bool negative = x < 0;
  Extended magnitude = negative ? -x : x;
  if (magnitude < 0x1p-128L) return 0.0;
  if (magnitude >= 0x1p127L - 0x1p86L) RuntimeError(205);
  int exponent = 0;
  Extended fraction = Frexp(magnitude, &exponent);  // in [0.5, 1)
  // The 64-bit significand as an integer; add half of the dropped part, so a
  // tie rounds away from zero, then drop it. A carry into bit 64 is exact in
  // the Extended multiply below.
  uint64_t significand = static_cast<uint64_t>(Ldexp(fraction, 64));
  unsigned __int128 rounded = (static_cast<unsigned __int128>(significand) +
                               (uint64_t{1} << (kDroppedBits - 1))) >>
                              kDroppedBits;
  double result = static_cast<double>(Ldexp(static_cast<Extended>(static_cast<uint64_t>(rounded)),
                                            exponent - kSignificandBits));
  return negative ? -result : result;
}

uint64_t StoredReal::Bits() const {
  if (value_ == 0.0) return 0;
  uint64_t raw;
  std::memcpy(&raw, &value_, sizeof raw);
  uint64_t sign = raw >> 63;
  uint64_t exponent = ((raw >> 52) & 0x7FF) - 1023 + 129;
  uint64_t fraction = (raw & ((uint64_t{1} << 52) - 1)) >> (52 - 39);
  return (sign << 47) | (fraction << 8) | exponent;
}
