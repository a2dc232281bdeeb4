// The 6-byte real every non-integer value is kept in (8-bit exponent, 40-bit
// significand): each store rounds to nearest, ties away from zero; zero is
// +0, below 2^-128 is 0, 2^127 - 2^86 or more stops with run-time error 205.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/exit_status.h"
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

  // The 48-bit image: exponent byte (bias 129), 39 fraction bits, sign on top.
  uint64_t Bits() const;
  // The value itself, which a double holds exactly: a key for tables.
  double Value() const { return value_; }

  // Inline: formulas store often.
  static double Round(Extended x);

 private:
  static constexpr int kSignificandBits = 40;
  static constexpr int kDroppedBits = 64 - kSignificandBits;
  [[noreturn, gnu::cold]] static void Stop(int code);  // run-time error 205 or 207

  double value_ = 0.0;  // every StoredReal value is exactly a double
};

inline double StoredReal::Round(Extended x) {
  // Straight from the bits of the x87 image (value = significand * 2^(e - 63)).
  uint16_t signExponent;
  uint64_t significand;
  ExtendedBits(x, signExponent, significand);
  const bool negative = signExponent >> 15;
  const int exponent = (signExponent & 0x7FFF) - 16383;  // of the leading bit
  constexpr uint64_t kLeadingBit = uint64_t{1} << 63;
  constexpr int kInfinityExponent = 0x7FFF - 16383;
  if (exponent == kInfinityExponent && significand != kLeadingBit)
    Stop(kInvalidOperationError);  // NaN: an invalid operation reached a store
  // Zero (either sign), denormals and everything below 2^-128 store as +0.
  if (exponent < -128 || significand == 0) return 0.0;
  // 2^127 - 2^86 (41 leading ones) or more rounds past the largest StoredReal.

  constexpr uint64_t kOverflowSignificand = ~uint64_t{0} << (kDroppedBits - 1);
  if (exponent > 126 || (exponent == 126 && significand >= kOverflowSignificand))
    Stop(kOverflowError);
  // Adding the highest dropped bit rounds a tie away from zero.
  uint64_t rounded = (significand >> kDroppedBits) + ((significand >> (kDroppedBits - 1)) & 1);
  int stored = exponent;
  if (rounded >> kSignificandBits) {  // carried into the next power of two
    rounded >>= 1;
    ++stored;
  }
  // The same value as a double: 52-bit fraction, exponent biased by 1023.
  constexpr uint64_t kFraction = (uint64_t{1} << (kSignificandBits - 1)) - 1;
  uint64_t raw = (uint64_t{negative} << 63) | (static_cast<uint64_t>(stored + 1023) << 52) |
                 ((rounded & kFraction) << (52 - (kSignificandBits - 1)));
  double result;
  std::memcpy(&result, &raw, sizeof result);
  return result;
}

