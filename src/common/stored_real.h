// StoredReal: the 6-byte real in which every non-integer value of the
// program is kept: 8-bit exponent, 40-bit significand (39 stored bits and a
// hidden 1). Formulas run in Extended; each store rounds to the nearest
// StoredReal, a tie going away from zero. Zero is always +0, magnitudes below
// 2^-128 become 0, and 2^127 - 2^86 or more stops the program with run-time
// error 205.
#pragma once

#include <cstdint>

#include "common/extended.h"

class StoredReal {
 public:
  constexpr StoredReal() = default;
  StoredReal(Extended x) : value_(Round(x)) {}  // NOLINT: a store is an assignment
#if ELLIPSE_SOFT_EXTENDED
  // A literal stored directly (s.angle = 0.0L) goes through Extended.
  StoredReal(long double x) : value_(Round(Extended(x))) {}  // NOLINT
#endif

  operator Extended() const { return value_; }  // NOLINT: formulas read it as Extended

  // The 48-bit image: exponent byte (bias 129, 0 for zero) in the low byte,
  // then 39 fraction bits, sign in the top bit.
  uint64_t Bits() const;

  // Rounds x to the nearest StoredReal value (the 205 stop included).
  static double Round(Extended x);

 private:
  double value_ = 0.0;  // every StoredReal value is exactly a double
};
