// Sin and Cos of SoftExtended, correctly rounded but very near a midpoint.
#include "common/soft_extended.h"

#include <bit>

namespace {

using u128 = SoftExtended::u128;

#include "common/two_over_pi.inc"

// |x| = (q + f) pi/2, |f| <= 1/2, with as many bits of 2/pi as x's exponent
// needs (Payne and Hanek), so f keeps over 128 bits; the series run in fixed
// point (126 fraction bits) and round once. Off by under 2^-118 before that,
// the result is correctly rounded unless the true value is that near a midpoint.
// value = sig * 2^exp2, bit 127 of sig set.
struct Wide {
  bool negative;
  int exp2;
  u128 sig;
};

// The top 128 bits of a 128 x 128-bit product, and the low ones.
void MulFull(u128 a, u128 b, u128& high, u128& low) {
  uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  u128 p00 = u128{a0} * b0, p01 = u128{a0} * b1, p10 = u128{a1} * b0, p11 = u128{a1} * b1;
  u128 middle = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  low = (middle << 64) | static_cast<uint64_t>(p00);
  high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

constexpr int kFixedBits = 126;  // fixed point: value * 2^126
constexpr u128 kFixedOne = u128{1} << kFixedBits;

u128 FixedMul(u128 a, u128 b) {
  u128 high, low;
  MulFull(a, b, high, low);
  return (high << (128 - kFixedBits)) | (low >> kFixedBits);
}

// The top 128 bits of a * b (each with bit 127 set) as a Wide value.
Wide WideMul(bool negative, u128 a, u128 b, int exp2) {
  u128 high, low;
  MulFull(a, b, high, low);
  if (high >> 127) return {negative, exp2 + 128, high};
  return {negative, exp2 + 127, (high << 1) | (low >> 127)};
}

// |x| reduced: q mod 4 and r with |r| <= pi/4, x = q * pi/2 + r.
Wide Reduce(const SoftExtended::Unpacked& x, int& quadrant) {
  quadrant = 0;
  if (x.exp2 + 63 < -2) return {false, x.exp2 - 64, u128{x.sig} << 64};  // |x| < 1/4: r = x
  // x * 2/pi = sig * window * 2^(exp2 - last), where the window holds bits
  // first..last of 2/pi; earlier bits only add multiples of 4.
  constexpr int kWindowLimbs = 6;
  constexpr int kWindowBits = kWindowLimbs * 64;
  int first = x.exp2 - 1 > 1 ? x.exp2 - 1 : 1;
  int last = first + kWindowBits - 1;
  int offset = first - 1, limb = offset / 64, bit = offset % 64;
  uint64_t window[kWindowLimbs];  // least significant first
  for (int k = 0; k < kWindowLimbs; ++k) {
    uint64_t high = kTwoOverPi[limb + k];
    uint64_t next = kTwoOverPi[limb + k + 1];
    window[kWindowLimbs - 1 - k] = bit == 0 ? high : (high << bit) | (next >> (64 - bit));
  }
  constexpr int kLimbs = kWindowLimbs + 1;
  uint64_t p[kLimbs];  // sig * window, least significant first
  u128 carry = 0;
  for (int k = 0; k < kWindowLimbs; ++k) {
    u128 t = u128{window[k]} * x.sig + carry;
    p[k] = static_cast<uint64_t>(t);
    carry = t >> 64;
  }
  p[kWindowLimbs] = static_cast<uint64_t>(carry);
  int point = last - x.exp2;  // bits below the binary point
  auto bitAt = [&](int i) -> int { return i < kLimbs * 64 ? (p[i / 64] >> (i % 64)) & 1 : 0; };
  quadrant = bitAt(point) | (bitAt(point + 1) << 1);
  bool negative = bitAt(point - 1) != 0;  // f >= 1/2: take f - 1
  if (negative) {
    quadrant = (quadrant + 1) & 3;
    uint64_t borrow = 1;  // p = -p, which below the point is 2^point - p
    for (int k = 0; k < kLimbs; ++k) {
      uint64_t v = ~p[k];
      p[k] = v + borrow;
      borrow = borrow && p[k] == 0;
    }
  }
  for (int i = point; i < kLimbs * 64; ++i) p[i / 64] &= ~(uint64_t{1} << (i % 64));  // f alone
  int lead = kLimbs * 64 - 1;
  while (lead >= 0 && !bitAt(lead)) --lead;
  if (lead < 0) return {negative, 0, 0};  // cannot happen: pi is irrational
  u128 f = 0;  // 128 bits from the leading one down
  for (int i = 0; i < 128; ++i) f = (f << 1) | static_cast<unsigned>(lead - i >= 0 ? bitAt(lead - i) : 0);
  int fExp2 = lead - 127 - point;
  u128 halfPi = (u128{kHalfPiHigh} << 64) | kHalfPiLow;  // pi/2 * 2^127
  return WideMul(negative, f, halfPi, fExp2 - 127);
}

// r^2 in fixed point (|r| <= pi/4, so below 1).
u128 FixedSquare(const Wide& r) {
  u128 high, low;
  MulFull(r.sig, r.sig, high, low);  // r^2 = (high * 2^128 + low) * 2^(2 exp2)
  int shift = -2 * r.exp2 - kFixedBits;  // at least 130 here
  if (shift >= 256) return 0;
  return high >> (shift - 128);
}

// In fixed point, with n = 2k - odd: 1 - z/(n (n+1)) (1 - ...), k from 1.
// Sin r / r takes odd = 0 (2*3, 4*5, ...), cos r odd = 1 (1*2, 3*4, ...).
u128 Series(u128 z, uint64_t odd) {
  u128 t = kFixedOne;
  for (uint64_t k = 22; k >= 1; --k)
    t = kFixedOne - FixedMul(z, t) / ((2 * k - odd) * (2 * k - odd + 1));
  return t;
}

// How far the leading one of a nonzero value lies below bit 127.
int LeadGap(u128 v) {
  const uint64_t high = static_cast<uint64_t>(v >> 64);
  return high ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(v));
}

// sin (cosine false) or cos of x.
SoftExtended SinCos(SoftExtended x, bool cosine) {
  if (x.IsNaN()) return x.Quiet();
  if (x.IsInfinity()) return SoftExtended::DefaultNaN();
  if (x.IsZero()) return cosine ? SoftExtended(1) : x;
  auto u = x.Unpack();
  int quadrant = 0;
  Wide r = Reduce(u, quadrant);
  if (cosine) quadrant = (quadrant + 1) & 3;  // cos x = sin(x + pi/2)
  u128 z = FixedSquare(r);
  Wide result;
  if (quadrant & 1) {  // +-cos r
    u128 c = Series(z, 1);
    result = {false, -kFixedBits - LeadGap(c), c << LeadGap(c)};
  } else {  // +-sin r = r * (sin r / r)
    u128 s = Series(z, 0);  // in (0.89, 1]: bit 125 or 126 is the top one
    result = WideMul(r.negative, r.sig, s << LeadGap(s), r.exp2 - kFixedBits - LeadGap(s));
  }
  if (quadrant & 2) result.negative = !result.negative;
  if (u.negative && !cosine) result.negative = !result.negative;
  return SoftExtended::Pack(result.negative, result.exp2, result.sig, true);  // never exact
}

}  // namespace

SoftExtended Sin(SoftExtended x) { return SinCos(x, false); }
SoftExtended Cos(SoftExtended x) { return SinCos(x, true); }
