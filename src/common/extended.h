// The extended type in which every formula is evaluated: the x87 80-bit
// format (64-bit significand, round to nearest even). Pictures depend on the
// exact roundings, so the build refuses a platform whose long double differs
// instead of silently drawing something else.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "ellipse-envelope needs long double to be the 80-bit x87 extended type "
              "(64-bit significand), as on x86-64 Linux; this platform's long double "
              "is different and would draw different pictures");

using Extended = long double;

// The helpers that formulas use, so that a formula reads the same whatever
// Extended is.
inline Extended Sqrt(Extended x) { return sqrtl(x); }
inline Extended Sin(Extended x) { return sinl(x); }
inline Extended Cos(Extended x) { return cosl(x); }
inline Extended Abs(Extended x) { return fabsl(x); }

// Conversion to a 32-bit integer by truncation towards zero. Out of range
// gives the x87 "integer indefinite", as the hardware conversion does.
inline int32_t Trunc(Extended x) {
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return INT32_MIN;
  return static_cast<int32_t>(x);
}
