// What SoftExtended's arithmetic and trigonometry share.
#pragma once

#include <bit>
#include <cstdint>

#include "common/soft_extended.h"

namespace soft_extended {

using u128 = SoftExtended::u128;

// A finite nonzero value as significand * 2^exp2, normalised.
struct Unpacked {
  bool negative;
  int exp2;
  uint64_t sig;
};

inline Unpacked Unpack(SoftExtended x) {
  const uint16_t field = x.SignExponent() & SoftExtended::kMaxField;
  const int gap = std::countl_zero(x.Significand());  // nonzero only for a denormal
  const int exp2 = (field == 0 ? 1 : field) - SoftExtended::kBias - 63 - gap;
  return {x.Negative(), exp2, x.Significand() << gap};
}

inline SoftExtended Quiet(SoftExtended nan) {
  return SoftExtended::FromBits(nan.SignExponent(), nan.Significand() | (uint64_t{3} << 62));
}

// The top 128 bits of a 128 x 128-bit product, and the low ones.
inline void MulFull(u128 a, u128 b, u128& high, u128& low) {
  uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  u128 p00 = u128{a0} * b0, p01 = u128{a0} * b1, p10 = u128{a1} * b0, p11 = u128{a1} * b1;
  u128 middle = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  low = (middle << 64) | static_cast<uint64_t>(p00);
  high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

}  // namespace soft_extended
