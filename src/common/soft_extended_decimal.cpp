// Decimal text to SoftExtended, rounded once: the digits as a big integer,
// scaled by the power of ten exactly, then packed with a sticky remainder.
#include "common/soft_extended.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Unsigned big integers, least significant 32-bit limb first.
using Big = std::vector<uint32_t>;

// Zero is the empty vector; BitLength and Less both rely on the top limb never being zero.
void Trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// Computes a * factor + add in place; on an empty number only a nonzero add creates a limb, so
// leading zeros in the text leave it empty.
void MulSmall(Big& a, uint32_t factor, uint32_t add) {
  uint64_t carry = add;
  for (uint32_t& limb : a) {
    // Cannot overflow: (2^32 - 1)^2 + (2^32 - 1) is still below 2^64.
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
    // With s at 0 limbs are copied whole, since shifting a 32-bit value by 32 is undefined.
    r.push_back(s ? (limb << s) | carry : limb);
    carry = s ? limb >> (32 - s) : 0;
  }
  if (carry) r.push_back(carry);
  Trim(r);
  return r;
}

bool Less(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

void Subtract(Big& a, const Big& b) {  // a >= b
  int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A negative t wraps to t + 2^32 in the cast below, and the borrow takes that back from the
    // next limb.
    int64_t t = int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
    borrow = t < 0;
    a[i] = static_cast<uint32_t>(t);
  }
  Trim(a);
}

}  // namespace

// Writes value only on success; false means no digits, a malformed exponent, trailing text or a
// result that packs to infinity.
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
    // Stops growing once past 100000, so e stays at or below 1000009 however many digits follow.
    for (; *at >= '0' && *at <= '9'; ++at) e = e > 100000 ? e : e * 10 + (*at - '0');
    exponent10 += negativeExponent ? -e : e;
  }
  if (*at != '\0') return false;
  Trim(digits);
  if (digits.empty()) {
    value = SignedZero(negative);
    return true;
  }
  exponent10 = std::clamp(exponent10, -6000L, 6000L);  // far beyond the largest value either way
  // digits * 10^e as numerator / divisor, a quotient of about 100 bits,
  // the remainder sticky.
  Big divisor{1};
  for (long i = 0; i < exponent10; ++i) MulSmall(digits, 10, 0);
  for (long i = 0; i < -exponent10; ++i) MulSmall(divisor, 10, 0);
  // Puts the quotient between 2^99 and 2^101: for "1" the shift is 100, the quotient 2^100 and the
  // packed exponent -100.
  int shift = BitLength(divisor) - BitLength(digits) + 100;
  Big numerator = shift >= 0 ? ShiftLeft(digits, shift) : digits;
  Big d = shift >= 0 ? divisor : ShiftLeft(divisor, -shift);
  u128 quotient = 0;
  // Binary long division from the top bit down; what stays in numerator is the remainder, empty
  // only when the division is exact.
  for (int i = 101; i >= 0; --i) {
    Big step = ShiftLeft(d, i);
    if (!Less(numerator, step)) {
      Subtract(numerator, step);
      quotient |= u128{1} << i;
    }
  }
  SoftExtended result = Pack(negative, -shift, quotient, !numerator.empty());
  if (result.IsInfinity()) return false;
  value = result;
  return true;
}
