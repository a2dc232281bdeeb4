// SoftExtended's arithmetic, comparisons and conversions, rounded as the x87's.
#include "common/soft_extended.h"

#include <algorithm>
#include <cmath>
#include <utility>

using u128 = SoftExtended::u128;

namespace {

// Shared by + and -: the sign of b is flipped here instead of negating b, so a NaN subtrahend is
// passed on with its own sign. Unpack takes only finite nonzero values, so every special case must
// return before it.
SoftExtended AddSigned(SoftExtended a, SoftExtended b, bool negateB) {
  if (a.IsNaN()) return a.Quiet();
  if (b.IsNaN()) return b.Quiet();
  bool bNegative = b.Negative() != negateB;
  if (a.IsInfinity())
    return b.IsInfinity() && a.Negative() != bNegative ? SoftExtended::DefaultNaN() : a;
  if (b.IsInfinity()) return SoftExtended::Infinity(bNegative);
  // A sum of two zeros is -0 only when both count as negative: -0 + -0 gives -0, while -0 - -0
  // gives +0.
  if (b.IsZero()) return a.IsZero() ? SoftExtended::SignedZero(a.Negative() && bNegative) : a;
  if (a.IsZero()) return bNegative == b.Negative() ? b : -b;
  auto x = a.Unpack(), y = b.Unpack();
  y.negative = bNegative;
  if (x.exp2 < y.exp2) std::swap(x, y);
  // 62 bits of room below each significand; what falls off is sticky.
  u128 big = u128{x.sig} << 62, small = u128{y.sig} << 62;
  // Shifting a u128 by 128 or more is undefined. Since small is below 2^126, a shift of 127
  // already empties it.
  const int shift = std::min(x.exp2 - y.exp2, 127);  // further leaves it sticky all the same
  // Must be taken before the shift discards these bits.
  const bool sticky = (small & ((u128{1} << shift) - 1)) != 0;
  small >>= shift;
  int exp2 = x.exp2 - 62;
  if (x.negative == y.negative) return SoftExtended::Pack(x.negative, exp2, big + small, sticky);
  // Exact cancellation gives +0, whatever the operands' signs; Pack would never finish normalising
  // a zero.
  if (big == small && !sticky) return SoftExtended::SignedZero(false);
  if (big < small) return SoftExtended::Pack(y.negative, exp2, small - big, false);  // shift 0 only
  // big - (small + e) with 0 < e < 1 is (big - small - 1) + (1 - e).
  return SoftExtended::Pack(x.negative, exp2, big - small - (sticky ? 1 : 0), sticky);
}

// floor(sqrt(m)) for 2^126 <= m < 2^128.
uint64_t IntegerSqrt(u128 m) {
  // A double holds only 53 bits of m and may round up to 2^64, which a uint64_t can't hold, hence
  // the clamp.
  double estimate = std::sqrt(static_cast<double>(m));
  u128 r = estimate >= 0x1p64 ? ~uint64_t{0} : static_cast<uint64_t>(estimate);
  r = (r + m / r) / 2;  // one Newton step: off by at most one now
  // With r at most 2^64 - 1, r * r fits in 128 bits; the second loop's bound keeps (r + 1)^2 from
  // wrapping to 0.
  if (r > ~uint64_t{0}) r = ~uint64_t{0};
  while (r * r > m) --r;
  while (r < ~uint64_t{0} && (r + 1) * (r + 1) <= m) ++r;
  return static_cast<uint64_t>(r);
}

}  // namespace

SoftExtended operator-(SoftExtended x) {
  return SoftExtended::FromBits(x.SignExponent() ^ 0x8000, x.Significand());
}
SoftExtended operator+(SoftExtended a, SoftExtended b) { return AddSigned(a, b, false); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return AddSigned(a, b, true); }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  if (a.IsNaN()) return a.Quiet();
  if (b.IsNaN()) return b.Quiet();
  bool negative = a.Negative() != b.Negative();
  if (a.IsInfinity() || b.IsInfinity())
    return a.IsZero() || b.IsZero() ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
  if (a.IsZero() || b.IsZero()) return SoftExtended::SignedZero(negative);
  auto x = a.Unpack(), y = b.Unpack();
  // The product of two 64-bit significands fits in 128 bits, so nothing is lost before Pack rounds
  // once.
  return SoftExtended::Pack(negative, x.exp2 + y.exp2, u128{x.sig} * y.sig, false);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  if (a.IsNaN()) return a.Quiet();
  if (b.IsNaN()) return b.Quiet();
  bool negative = a.Negative() != b.Negative();
  if (a.IsInfinity()) return b.IsInfinity() ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
  if (b.IsInfinity()) return SoftExtended::SignedZero(negative);
  if (b.IsZero()) return a.IsZero() ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
  if (a.IsZero()) return SoftExtended::SignedZero(negative);
  auto x = a.Unpack(), y = b.Unpack();
  // 128 quotient bits in two steps of long division, the remainder sticky.
  u128 numerator = u128{x.sig} << 63;
  // Both significands have their top bit set, so q1 stays below 2^64; r1 < y.sig leaves room for
  // the next 64-bit shift. Equal significands give q1 = 2^63 and q2 = 0: 2^127, which the -127
  // scales back to 1.
  u128 q1 = numerator / y.sig, r1 = numerator % y.sig;
  u128 q2 = (r1 << 64) / y.sig, r2 = (r1 << 64) % y.sig;
  return SoftExtended::Pack(negative, x.exp2 - y.exp2 - 127, (q1 << 64) | q2, r2 != 0);
}

std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN()) return std::partial_ordering::unordered;
  if (a.IsZero() && b.IsZero()) return std::partial_ordering::equivalent;
  if (a.Negative() != b.Negative())
    return a.Negative() ? std::partial_ordering::less : std::partial_ordering::greater;
  // With the exponent field above the significand, integer order is magnitude order; for two
  // negatives the comparison is reversed.
  auto key = [](SoftExtended v) {
    return (u128{static_cast<uint16_t>(v.SignExponent() & 0x7FFF)} << 64) | v.Significand();
  };
  return a.Negative() ? key(b) <=> key(a) : key(a) <=> key(b);
}

SoftExtended Sqrt(SoftExtended x) {
  if (x.IsNaN()) return x.Quiet();
  // Tested before the sign, so that -0 comes back as -0 and not as a NaN.
  if (x.IsZero()) return x;
  if (x.Negative()) return SoftExtended::DefaultNaN();
  if (x.IsInfinity()) return x;
  auto u = x.Unpack();
  // For 4, sig = 2^63 and exp2 = -61, so lift is 63, m = 2^126 and root = 2^63; Pack gets 2^127 *
  // 2^-126 = 2.
  int lift = ((u.exp2 - 64) % 2 == 0) ? 64 : 63;  // an even exponent is left
  u128 m = u128{u.sig} << lift;
  uint64_t root = IntegerSqrt(m);
  // Up when m > (root + 1/2)^2 = root^2 + root + 1/4; never exactly halfway.
  if (m - u128{root} * root > root) ++root;  // never carries past 64 bits
  return SoftExtended::Pack(false, (u.exp2 - lift) / 2 - 64, u128{root} << 64, false);
}

SoftExtended Abs(SoftExtended x) {
  return SoftExtended::FromBits(x.SignExponent() & 0x7FFF, x.Significand());
}

int32_t Trunc(SoftExtended x) {
  // Both bounds are exclusive: -2147483648.5 still truncates to INT32_MIN. A NaN fails both
  // comparisons, so the negation catches it.
  if (!(x > SoftExtended(-2147483649LL) && x < SoftExtended(2147483648LL))) return INT32_MIN;
  if (x.IsZero()) return 0;
  auto u = x.Unpack();
  // At exp2 <= -64 the value is below 1, and a shift of 64 or more would be undefined. For -2.5,
  // exp2 is -62 and sig >> 62 is 2, giving -2.
  int64_t magnitude = u.exp2 <= -64 ? 0 : static_cast<int64_t>(u.sig >> -u.exp2);
  return static_cast<int32_t>(u.negative ? -magnitude : magnitude);
}

SoftExtended::operator long double() const {
  // A NaN's sign and payload are not carried over.
  if (IsNaN()) return __builtin_nanl("");
  if (IsInfinity()) return Negative() ? -__builtin_huge_vall() : __builtin_huge_vall();
  if (IsZero()) return Negative() ? -0.0L : 0.0L;
  Unpacked u = Unpack();
  long double magnitude = std::ldexp(static_cast<long double>(u.sig), u.exp2);  // exact
  return u.negative ? -magnitude : magnitude;
}
