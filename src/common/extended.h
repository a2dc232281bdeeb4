// The extended type in which every formula is evaluated: the x87 80-bit
// format (64-bit significand, round to nearest even). Pictures depend on the
// exact roundings. Where long double is that type (x86-64) it is used
// directly; elsewhere (WebAssembly, whose long double is binary128) the
// build takes the software type of soft_extended.h, which gives the same
// results bit for bit. ELLIPSE_SOFT_EXTENDED selects the software type on
// x86-64 too, so the two can be compared.
//
// Literal constants in formulas are written as long double literals
// (0.001L). With the x87 type they are exact; converting one to the
// software type keeps it exact there, and on a binary128 platform it is
// rounded once from 113 to 64 bits, which for the program's constants gives
// the same value as the x87 literal (a test checks each of them).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if ELLIPSE_SOFT_EXTENDED

#include "common/soft_extended.h"

using Extended = SoftExtended;

inline Extended Sqrt(Extended x) { return SoftSqrt(x); }
inline Extended Sin(Extended x) { return SoftSin(x); }
inline Extended Cos(Extended x) { return SoftCos(x); }
inline Extended Abs(Extended x) { return SoftAbs(x); }
inline int32_t Trunc(Extended x) { return SoftTrunc(x); }
inline void ExtendedBits(Extended x, uint16_t& signExponent, uint64_t& significand) {
  signExponent = x.SignExponent();
  significand = x.Significand();
}

#else

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "ellipse-envelope needs long double to be the 80-bit x87 extended type "
              "(64-bit significand), as on x86-64 Linux; on other platforms build with "
              "ELLIPSE_SOFT_EXTENDED=ON, which supplies that type in software");

using Extended = long double;

// The helpers that formulas use, so that a formula reads the same whatever
// Extended is.
inline Extended Sqrt(Extended x) { return sqrtl(x); }
inline Extended Sin(Extended x) { return sinl(x); }
inline Extended Cos(Extended x) { return cosl(x); }
inline Extended Abs(Extended x) { return fabsl(x); }

// The x87 image: sign and 15-bit biased exponent, and the 64-bit significand
// with its explicit leading bit.
inline void ExtendedBits(Extended x, uint16_t& signExponent, uint64_t& significand) {
  static_assert(sizeof(Extended) >= 10);
  unsigned char bytes[sizeof(Extended)];
  __builtin_memcpy(bytes, &x, sizeof bytes);
  __builtin_memcpy(&significand, bytes, 8);
  __builtin_memcpy(&signExponent, bytes + 8, 2);
}

// Conversion to a 32-bit integer by truncation towards zero. Out of range
// gives the x87 "integer indefinite", as the hardware conversion does.
inline int32_t Trunc(Extended x) {
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

#endif
