#include "common/soft_extended.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

using u128 = SoftExtended::u128;

namespace {

#include "common/two_over_pi.inc"

constexpr uint64_t kTop = uint64_t{1} << 63;

// A finite nonzero value as significand * 2^exp2, the significand's top bit
// set (denormals normalised).
struct Unpacked {
  bool negative;
  int exp2;
  uint64_t sig;
};

Unpacked Unpack(SoftExtended x) {
  uint16_t field = x.SignExponent() & SoftExtended::kMaxField;
  uint64_t sig = x.Significand();
  int exp2 = (field == 0 ? 1 : field) - SoftExtended::kBias - 63;
  while (!(sig & kTop)) {
    sig <<= 1;
    --exp2;
  }
  return {x.Negative(), exp2, sig};
}

SoftExtended Quiet(SoftExtended nan) {
  return SoftExtended::FromBits(nan.SignExponent(), nan.Significand() | (uint64_t{3} << 62));
}

SoftExtended SignedZero(bool negative) { return SoftExtended::FromBits(negative ? 0x8000 : 0, 0); }

// The top 128 bits of a 128 x 128-bit product, and the low ones.
void MulFull(u128 a, u128 b, u128& high, u128& low) {
  uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
  uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
  u128 p00 = u128{a0} * b0, p01 = u128{a0} * b1, p10 = u128{a1} * b0, p11 = u128{a1} * b1;
  u128 middle = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
  low = (middle << 64) | static_cast<uint64_t>(p00);
  high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

SoftExtended AddSigned(SoftExtended a, SoftExtended b, bool negateB) {
  if (a.IsNaN()) return Quiet(a);
  if (b.IsNaN()) return Quiet(b);
  bool bNegative = b.Negative() != negateB;
  if (a.IsInfinity()) {
    if (b.IsInfinity() && a.Negative() != bNegative) return SoftExtended::DefaultNaN();
    return a;
  }
  if (b.IsInfinity()) return SoftExtended::Infinity(bNegative);
  if (b.IsZero()) {
    if (a.IsZero()) return SignedZero(a.Negative() && bNegative);
    return a;
  }
  if (a.IsZero()) return SoftExtended::FromBits((b.SignExponent() & 0x7FFF) | (bNegative ? 0x8000 : 0),
                                                b.Significand());
  Unpacked x = Unpack(a), y = Unpack(b);
  y.negative = bNegative;
  if (x.exp2 < y.exp2) std::swap(x, y);
  // 62 bits of room below each significand; the smaller one shifted into
  // it, whatever falls off kept as a sticky bit.
  u128 big = u128{x.sig} << 62, small = u128{y.sig} << 62;
  int shift = x.exp2 - y.exp2;
  bool sticky = false;
  if (shift >= 128) {
    small = 0;
    sticky = true;
  } else if (shift > 0) {
    sticky = (small & ((u128{1} << shift) - 1)) != 0;
    small >>= shift;
  }
  int exp2 = x.exp2 - 62;
  if (x.negative == y.negative) return SoftExtended::Pack(x.negative, exp2, big + small, sticky);
  if (big == small && !sticky) return SignedZero(false);
  if (big < small) return SoftExtended::Pack(y.negative, exp2, small - big, false);  // shift 0 only
  // big - (small + e) with 0 < e < 1 is (big - small - 1) + (1 - e).
  return SoftExtended::Pack(x.negative, exp2, big - small - (sticky ? 1 : 0), sticky);
}

// floor(sqrt(m)) for m < 2^128.
uint64_t IntegerSqrt(u128 m) {
  double estimate = std::sqrt(static_cast<double>(m));
  u128 r = estimate >= 0x1p64 ? ~uint64_t{0} : static_cast<uint64_t>(estimate);
  if (r == 0) r = 1;
  r = (r + m / r) / 2;  // one Newton step: off by at most one now
  if (r > ~uint64_t{0}) r = ~uint64_t{0};
  while (r * r > m) --r;
  while (r < ~uint64_t{0} && (r + 1) * (r + 1) <= m) ++r;
  return static_cast<uint64_t>(r);
}

// ---- Sin and Cos --------------------------------------------------------
//
// |x| is split as (q + f) * pi/2 with q an integer and |f| <= 1/2, using
// the bits of 2/pi from the table (as many as the exponent of x calls for,
// Payne and Hanek's method), so that even a result close to a multiple of
// pi/2 keeps well over 128 significant bits. r = f * pi/2 is then carried
// as a 128-bit significand, the series run in fixed point with 126 fraction
// bits, and the result rounded once to 64 bits. The result is off by less
// than 2^-118 of its size before that rounding, so it is the correctly
// rounded one unless the true value lies that close to a rounding midpoint
// (one argument in about 2^54 could be so placed).

// value = sig * 2^exp2, bit 127 of sig set.
struct Wide {
  bool negative;
  int exp2;
  u128 sig;
};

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
Wide Reduce(const Unpacked& x, int& quadrant) {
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
  for (int i = point; i < kLimbs * 64; ++i) p[i / 64] &= ~(uint64_t{1} << (i % 64));
  bool negative = bitAt(point - 1) != 0;  // f >= 1/2: take f - 1
  if (negative) {
    quadrant = (quadrant + 1) & 3;
    uint64_t borrow = 1;  // p = 2^point - p
    for (int k = 0; k < kLimbs; ++k) {
      uint64_t v = ~p[k];
      p[k] = v + borrow;
      borrow = borrow && p[k] == 0;
    }
    for (int i = point; i < kLimbs * 64; ++i) p[i / 64] &= ~(uint64_t{1} << (i % 64));
  }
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

// 1 - z/(2*3) (1 - z/(4*5) (1 - ...)): sin r / r, in fixed point.
u128 SineSeries(u128 z) {
  u128 t = kFixedOne;
  for (uint64_t k = 22; k >= 1; --k) t = kFixedOne - FixedMul(z, t) / ((2 * k) * (2 * k + 1));
  return t;
}

// 1 - z/(1*2) (1 - z/(3*4) (1 - ...)): cos r, in fixed point.
u128 CosineSeries(u128 z) {
  u128 t = kFixedOne;
  for (uint64_t k = 22; k >= 1; --k) t = kFixedOne - FixedMul(z, t) / ((2 * k - 1) * (2 * k));
  return t;
}

SoftExtended PackWide(const Wide& w) { return SoftExtended::Pack(w.negative, w.exp2, w.sig, true); }

// sin (cosine false) or cos of x.
SoftExtended SinCos(SoftExtended x, bool cosine) {
  if (x.IsNaN()) return Quiet(x);
  if (x.IsInfinity()) return SoftExtended::DefaultNaN();
  if (x.IsZero()) return cosine ? SoftExtended(1) : x;
  Unpacked u = Unpack(x);
  int quadrant = 0;
  Wide r = Reduce(u, quadrant);
  if (cosine) quadrant = (quadrant + 1) & 3;  // cos x = sin(x + pi/2)
  u128 z = FixedSquare(r);
  Wide result;
  if (quadrant & 1) {  // +-cos r
    u128 c = CosineSeries(z);
    int lead = 127;
    while (!((c >> lead) & 1)) --lead;
    result = {false, -kFixedBits - (127 - lead), c << (127 - lead)};
  } else {  // +-sin r = r * (sin r / r)
    u128 s = SineSeries(z);  // in (0.89, 1]: bit 125 or 126 is the top one
    int lead = 127;
    while (!((s >> lead) & 1)) --lead;
    result = WideMul(r.negative, r.sig, s << (127 - lead), r.exp2 - kFixedBits - (127 - lead));
  }
  if (quadrant & 2) result.negative = !result.negative;
  if (u.negative && !cosine) result.negative = !result.negative;
  return PackWide(result);
}

// ---- Decimal conversion -------------------------------------------------

// Unsigned big integers, least significant 32-bit limb first.
using Big = std::vector<uint32_t>;

void Trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

void MulSmall(Big& a, uint32_t factor, uint32_t add) {
  uint64_t carry = add;
  for (uint32_t& limb : a) {
    uint64_t t = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  if (carry) a.push_back(static_cast<uint32_t>(carry));
}

int BitLength(const Big& a) {
  if (a.empty()) return 0;
  return static_cast<int>(a.size() - 1) * 32 + (32 - __builtin_clz(a.back()));
}

Big ShiftLeft(const Big& a, int bits) {
  Big r(bits / 32, 0);
  int s = bits % 32;
  uint32_t carry = 0;
  for (uint32_t limb : a) {
    r.push_back(s ? (limb << s) | carry : limb);
    carry = s ? limb >> (32 - s) : 0;
  }
  if (carry) r.push_back(carry);
  Trim(r);
  return r;
}

int Compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

void Subtract(Big& a, const Big& b) {  // a >= b
  int64_t borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int64_t t = int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = t < 0;
    a[i] = static_cast<uint32_t>(t);
  }
  Trim(a);
}

// The bits of a from bit `from` upwards (at most 128 of them), and whether
// any bit below `from` is set.
u128 TopBits(const Big& a, int from, bool& sticky) {
  sticky = false;
  u128 r = 0;
  for (int i = BitLength(a) - 1; i >= 0; --i) {
    int bit = (a[i / 32] >> (i % 32)) & 1;
    if (i >= from) r = (r << 1) | static_cast<unsigned>(bit);
    else if (bit) {
      sticky = true;
      break;
    }
  }
  return r;
}

}  // namespace

SoftExtended operator-(SoftExtended x) {
  return SoftExtended::FromBits(x.SignExponent() ^ 0x8000, x.Significand());
}
SoftExtended operator+(SoftExtended a, SoftExtended b) { return AddSigned(a, b, false); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return AddSigned(a, b, true); }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  if (a.IsNaN()) return Quiet(a);
  if (b.IsNaN()) return Quiet(b);
  bool negative = a.Negative() != b.Negative();
  if (a.IsInfinity() || b.IsInfinity()) {
    if (a.IsZero() || b.IsZero()) return SoftExtended::DefaultNaN();
    return SoftExtended::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return SignedZero(negative);
  Unpacked x = Unpack(a), y = Unpack(b);
  return SoftExtended::Pack(negative, x.exp2 + y.exp2, u128{x.sig} * y.sig, false);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  if (a.IsNaN()) return Quiet(a);
  if (b.IsNaN()) return Quiet(b);
  bool negative = a.Negative() != b.Negative();
  if (a.IsInfinity()) return b.IsInfinity() ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
  if (b.IsInfinity()) return SignedZero(negative);
  if (b.IsZero()) return a.IsZero() ? SoftExtended::DefaultNaN() : SoftExtended::Infinity(negative);
  if (a.IsZero()) return SignedZero(negative);
  Unpacked x = Unpack(a), y = Unpack(b);
  // 128 quotient bits in two steps of long division, the remainder sticky.
  u128 numerator = u128{x.sig} << 63;
  u128 q1 = numerator / y.sig, r1 = numerator % y.sig;
  u128 q2 = (r1 << 64) / y.sig, r2 = (r1 << 64) % y.sig;
  return SoftExtended::Pack(negative, x.exp2 - y.exp2 - 127, (q1 << 64) | q2, r2 != 0);
}

bool operator==(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN()) return false;
  if (a.IsZero() && b.IsZero()) return true;
  return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}

bool operator<(SoftExtended a, SoftExtended b) {
  if (a.IsNaN() || b.IsNaN()) return false;
  if (a.IsZero() && b.IsZero()) return false;
  if (a.Negative() != b.Negative()) return a.Negative();
  auto key = [](SoftExtended v) {
    return (u128{static_cast<uint16_t>(v.SignExponent() & 0x7FFF)} << 64) | v.Significand();
  };
  return a.Negative() ? key(b) < key(a) : key(a) < key(b);
}

SoftExtended SoftSqrt(SoftExtended x) {
  if (x.IsNaN()) return Quiet(x);
  if (x.IsZero()) return x;
  if (x.Negative()) return SoftExtended::DefaultNaN();
  if (x.IsInfinity()) return x;
  Unpacked u = Unpack(x);
  int lift = ((u.exp2 - 64) % 2 == 0) ? 64 : 63;  // an even exponent is left
  u128 m = u128{u.sig} << lift;
  uint64_t root = IntegerSqrt(m);
  // Round to nearest: up when m > (root + 1/2)^2 = root^2 + root + 1/4; a
  // square root is never exactly halfway.
  if (m - u128{root} * root > root) ++root;  // never carries past 64 bits
  return SoftExtended::Pack(false, (u.exp2 - lift) / 2 - 64, u128{root} << 64, false);
}

SoftExtended SoftSin(SoftExtended x) { return SinCos(x, false); }
SoftExtended SoftCos(SoftExtended x) { return SinCos(x, true); }

SoftExtended SoftAbs(SoftExtended x) {
  return SoftExtended::FromBits(x.SignExponent() & 0x7FFF, x.Significand());
}

SoftExtended SoftFrexp(SoftExtended x, int* exponent) {
  *exponent = 0;
  if (x.IsNaN() || x.IsInfinity() || x.IsZero()) return x;
  Unpacked u = Unpack(x);
  *exponent = u.exp2 + 64;
  return SoftExtended::FromBits((u.negative ? 0x8000 : 0) | (SoftExtended::kBias - 1), u.sig);
}

SoftExtended SoftLdexp(SoftExtended x, int exponent) {
  if (x.IsNaN() || x.IsInfinity() || x.IsZero()) return x;
  Unpacked u = Unpack(x);
  if (exponent > 40000) exponent = 40000;  // beyond either end the result is the same
  if (exponent < -40000) exponent = -40000;
  return SoftExtended::Pack(u.negative, u.exp2 + exponent - 64, u128{u.sig} << 64, false);
}

int32_t SoftTrunc(SoftExtended x) {
  if (!(x > SoftExtended(-2147483649LL) && x < SoftExtended(2147483648LL))) return INT32_MIN;
  if (x.IsZero()) return 0;
  Unpacked u = Unpack(x);
  int64_t magnitude = u.exp2 <= -64 ? 0 : static_cast<int64_t>(u.sig >> -u.exp2);
  return static_cast<int32_t>(u.negative ? -magnitude : magnitude);
}

SoftExtended::operator uint64_t() const {
  if (IsZero() || IsNaN() || Negative()) return 0;
  Unpacked u = Unpack(*this);
  if (u.exp2 <= -64) return 0;
  return u.exp2 <= 0 ? u.sig >> -u.exp2 : u.sig << u.exp2;
}

SoftExtended::operator double() const {
  if (IsNaN()) return std::nan("");
  if (IsInfinity()) return Negative() ? -HUGE_VAL : HUGE_VAL;
  if (IsZero()) return Negative() ? -0.0 : 0.0;
  Unpacked u = Unpack(*this);
  int top = u.exp2 + 63;  // exponent of the leading bit
  // Bits to drop: 11 for a normal double, more for a denormal one.
  int drop = top >= -1022 ? 11 : 11 + (-1022 - top);
  if (drop > 64) return Negative() ? -0.0 : 0.0;  // below half the smallest denormal
  u128 wide = u128{u.sig} << 64;
  u128 kept = drop == 64 ? 0 : wide >> (64 + drop);
  u128 rest = drop == 64 ? wide : wide & ((u128{1} << (64 + drop)) - 1);
  u128 half = u128{1} << (63 + drop);
  if (rest > half || (rest == half && (kept & 1))) ++kept;
  double magnitude = std::ldexp(static_cast<double>(static_cast<uint64_t>(kept)), u.exp2 + drop);
  return u.negative ? -magnitude : magnitude;
}

SoftExtended::operator long double() const {
#if LDBL_MANT_DIG == 64
  long double r = 0;
  std::memcpy(&r, &sig_, 8);
  std::memcpy(reinterpret_cast<char*>(&r) + 8, &se_, 2);
  return r;
#else
  if (IsNaN()) return __builtin_nanl("");
  if (IsInfinity()) return Negative() ? -__builtin_huge_vall() : __builtin_huge_vall();
  if (IsZero()) return Negative() ? -0.0L : 0.0L;
  Unpacked u = Unpack(*this);
  long double magnitude = std::ldexp(static_cast<long double>(u.sig), u.exp2);  // exact
  return u.negative ? -magnitude : magnitude;
#endif
}

bool SoftExtended::FromDecimal(const char* text, SoftExtended& value) {
  const char* at = text;
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  Big digits;
  long exponent10 = 0;
  bool anyDigit = false;
  for (; *at >= '0' && *at <= '9'; ++at, anyDigit = true) MulSmall(digits, 10, *at - '0');
  if (*at == '.') {
    for (++at; *at >= '0' && *at <= '9'; ++at, anyDigit = true) {
      MulSmall(digits, 10, *at - '0');
      --exponent10;
    }
  }
  if (!anyDigit) return false;
  if (*at == 'e' || *at == 'E') {
    ++at;
    bool negativeExponent = false;
    if (*at == '+' || *at == '-') negativeExponent = *at++ == '-';
    if (!(*at >= '0' && *at <= '9')) return false;
    long e = 0;
    for (; *at >= '0' && *at <= '9'; ++at) e = e > 100000 ? e : e * 10 + (*at - '0');
    exponent10 += negativeExponent ? -e : e;
  }
  if (*at != '\0') return false;
  Trim(digits);
  if (digits.empty()) {
    value = SignedZero(negative);
    return true;
  }
  if (exponent10 > 6000) exponent10 = 6000;     // far beyond the largest value either way
  if (exponent10 < -6000) exponent10 = -6000;
  SoftExtended result;
  if (exponent10 >= 0) {
    for (long i = 0; i < exponent10; ++i) MulSmall(digits, 10, 0);
    int length = BitLength(digits);
    int from = length > 128 ? length - 128 : 0;
    bool sticky = false;
    u128 top = TopBits(digits, from, sticky);
    result = Pack(negative, from, top, sticky);
  } else {
    Big divisor{1};
    for (long i = 0; i < -exponent10; ++i) MulSmall(divisor, 10, 0);
    // A quotient of about 100 bits, the remainder sticky.
    int shift = BitLength(divisor) - BitLength(digits) + 100;
    Big numerator = shift >= 0 ? ShiftLeft(digits, shift) : digits;
    Big d = shift >= 0 ? divisor : ShiftLeft(divisor, -shift);
    u128 quotient = 0;
    Big step = ShiftLeft(d, 101);
    for (int i = 101; i >= 0; --i) {
      if (Compare(numerator, step) >= 0) {
        Subtract(numerator, step);
        quotient |= u128{1} << i;
      }
      if (i > 0) {  // step = d << (i - 1)
        Big next = ShiftLeft(d, i - 1);
        step.swap(next);
      }
    }
    result = Pack(negative, -shift, quotient, !numerator.empty());
  }
  if (result.IsInfinity()) return false;
  value = result;
  return true;
}
