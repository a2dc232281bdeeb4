// The x87 80-bit format in software, for targets whose long double differs
// (WebAssembly): the x87's layout, denormals and NaNs; +, -, *, /, Sqrt round
// as the x87 does; Sin and Cos are correctly rounded (soft_extended_trig.cpp).
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

class SoftExtended {
 public:
  using u128 = unsigned __int128;

  constexpr SoftExtended() = default;
  // Exact within 64 bits, else rounded once to nearest even (a binary128 literal).
  constexpr SoftExtended(long double x) { *this = FromFloating(x); }  // NOLINT: formulas mix them
  template <std::integral T>
  constexpr SoftExtended(T x) {  // NOLINT: exact; every integer up to 64 bits fits
    bool negative = x < 0;
    uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    *this = magnitude == 0 ? SoftExtended() : Pack(negative, -64, u128{magnitude} << 64, false);
  }

  static constexpr SoftExtended FromBits(uint16_t signExponent, uint64_t significand) {
    SoftExtended r;
    r.se_ = signExponent;
    r.sig_ = significand;
    return r;
  }
  uint16_t SignExponent() const { return se_; }
  uint64_t Significand() const { return sig_; }

  // Rounds sig * 2^exp2 (sig nonzero, `sticky` a remainder below it): nearest
  // even, gradual underflow, overflow to infinity.
  static constexpr SoftExtended Pack(bool negative, int exp2, u128 sig, bool sticky) {
    while (!(sig >> 127)) {  // normalise: bit 127 set
      sig <<= 1;
      --exp2;
    }
    int biased = exp2 + 127 + kBias;  // exponent field of the top bit
    if (biased <= 0) {                // denormal: shift down to the field-0 scale
      int shift = 1 - biased < 127 ? 1 - biased : 127;  // further rounds to zero all the same
      sticky = sticky || (sig & ((u128{1} << shift) - 1)) != 0;
      sig >>= shift;
      biased = 0;
    }
    uint64_t high = static_cast<uint64_t>(sig >> 64);
    uint64_t low = static_cast<uint64_t>(sig);
    constexpr uint64_t kHalf = uint64_t{1} << 63;
    bool up = low > kHalf || (low == kHalf && (sticky || (high & 1)));
    if (up) {
      if (++high == 0) {  // carry out of the top: 2^64 is 2^63 one exponent up
        high = kHalf;
        ++biased;
      } else if (biased == 0 && (high >> 63)) {
        biased = 1;  // a denormal rounded up to the smallest normal
      }
    }
    uint16_t sign = negative ? 0x8000 : 0;
    if (biased >= kMaxField) return FromBits(sign | kMaxField, kHalf);  // infinity
    return FromBits(static_cast<uint16_t>(sign | biased), high);
  }

  // A finite nonzero value taken apart as sig * 2^exp2, sig normalised: Pack's inverse.
  struct Unpacked {
    bool negative;
    int exp2;
    uint64_t sig;
  };
  Unpacked Unpack() const {
    const uint16_t field = se_ & kMaxField;
    const int gap = std::countl_zero(sig_);  // nonzero only for a denormal
    return {Negative(), (field == 0 ? 1 : field) - kBias - 63 - gap, sig_ << gap};
  }
  // A NaN as an operation passes it on: quiet.
  SoftExtended Quiet() const { return FromBits(se_, sig_ | (uint64_t{3} << 62)); }

  static constexpr SoftExtended SignedZero(bool negative) {
    return FromBits(negative ? 0x8000 : 0, 0);
  }
  static constexpr SoftExtended Infinity(bool negative) {
    return FromBits((negative ? 0x8000 : 0) | kMaxField, uint64_t{1} << 63);
  }
  // The x87's default NaN ("real indefinite").
  static constexpr SoftExtended DefaultNaN() { return FromBits(0xFFFF, uint64_t{3} << 62); }

  bool IsNaN() const { return (se_ & kMaxField) == kMaxField && (sig_ << 1) != 0; }
  bool IsInfinity() const { return (se_ & kMaxField) == kMaxField && (sig_ << 1) == 0; }
  bool IsZero() const { return (se_ & kMaxField) == 0 && sig_ == 0; }
  bool Negative() const { return (se_ & 0x8000) != 0; }

  explicit operator double() const { return static_cast<double>(static_cast<long double>(*this)); }
  explicit operator long double() const;  // exact

  // "[+|-]digits[.digits][e[+|-]digits]" rounded as the x87's strtold; false
  // when not of that form or beyond the format.
  static bool FromDecimal(const char* text, SoftExtended& value);

  static constexpr int kBias = 16383;
  static constexpr uint16_t kMaxField = 0x7FFF;

 private:
  static constexpr SoftExtended FromFloating(long double x) {
    if (x != x) return DefaultNaN();
    bool negative = __builtin_copysignl(1.0L, x) < 0;
    long double a = negative ? -x : x;
    if (a == 0) return SignedZero(negative);
    if (a > __LDBL_MAX__) return Infinity(negative);
    int exp2 = 0;  // a = m * 2^exp2 with m in [1, 2)
    while (a >= 0x1p64L) a *= 0x1p-64L, exp2 += 64;
    while (a < 0x1p-64L) a *= 0x1p64L, exp2 -= 64;
    while (a >= 2) a *= 0.5L, exp2 += 1;
    while (a < 1) a *= 2, exp2 -= 1;
    long double scaled = a * 0x1p63L;
    uint64_t high = static_cast<uint64_t>(scaled);
    long double rest = (scaled - static_cast<long double>(high)) * 0x1p64L;  // exact
    uint64_t low = static_cast<uint64_t>(rest);
    bool sticky = rest != static_cast<long double>(low);
    return Pack(negative, exp2 - 127, (u128{high} << 64) | low, sticky);
  }

  uint64_t sig_ = 0;
  uint16_t se_ = 0;
};

SoftExtended operator-(SoftExtended x);
SoftExtended operator+(SoftExtended a, SoftExtended b);
SoftExtended operator-(SoftExtended a, SoftExtended b);
SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);
std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);
inline bool operator==(SoftExtended a, SoftExtended b) { return (a <=> b) == 0; }

SoftExtended Sqrt(SoftExtended x);
SoftExtended Sin(SoftExtended x);
SoftExtended Cos(SoftExtended x);
SoftExtended Abs(SoftExtended x);
// Truncation to 32 bits; out of range or NaN is INT32_MIN, as the x87's.
int32_t Trunc(SoftExtended x);
