// Every formula runs in the x87 80-bit format, on whose roundings the
// pictures depend: long double on x86-64, else (WebAssembly) the bit-exact
// software type; ELLIPSE_SOFT_EXTENDED picks it on x86-64 too, to compare.
// Literals (0.001L) round once to 64 bits, as the x87's (a test checks each).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if ELLIPSE_SOFT_EXTENDED

#include "common/soft_extended.h"

using Extended = SoftExtended;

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

// The helpers formulas use, whichever Extended is.
inline Extended Sqrt(Extended x) { return sqrtl(x); }
inline Extended Sin(Extended x) { return sinl(x); }
inline Extended Cos(Extended x) { return cosl(x); }
inline Extended Abs(Extended x) { return fabsl(x); }

// The x87 image: sign and biased exponent, significand with its leading bit.
inline void ExtendedBits(Extended x, uint16_t& signExponent, uint64_t& significand) {
  static_assert(sizeof(Extended) >= 10);
  __builtin_memcpy(&significand, &x, 8);
  __builtin_memcpy(&signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
}

// Truncation to 32 bits; out of range is the x87's "integer indefinite".
inline int32_t Trunc(Extended x) {
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

#endif
