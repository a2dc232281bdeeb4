#include "display/console/number_reader.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxExponent = 4998;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the exponent digits from `at`; the value saturates so that a long
// run of digits cannot overflow, and anything past the bound is refused.
bool ParseExponent(const char* at, const char* end, long& exponent) {
  bool negative = false;
  if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
  if (at == end) return false;
  int base = 10;
  if (*at == '$') {
    base = 16;
    if (++at == end) return false;
  }
  long magnitude = 0;
  for (; at < end; ++at) {
    int digit = base == 16 ? HexValue(*at) : (IsDigit(*at) ? *at - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > kMaxExponent) magnitude = kMaxExponent + 1;
  }
  if (magnitude > kMaxExponent) return false;
  exponent = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool ConvertNumber(const char* run, size_t length, Extended& value) {
  const char* at = run;
  const char* end = run + length;
  std::string text;  // the number rewritten for strtold: sign, digits, '.', digits, 'e', exponent
  if (at < end && (*at == '+' || *at == '-')) text += *at++;
  bool anyMark = false;  // a digit or the point
  text += '0';            // so that "." alone and ".5" read as numbers
  while (at < end && IsDigit(*at)) {
    text += *at++;
    anyMark = true;
  }
  if (at < end && *at == '.') {
    anyMark = true;
    text += *at++;
    while (at < end && IsDigit(*at)) text += *at++;
  }
  if (!anyMark) return false;
  if (at < end && (*at == 'E' || *at == 'e')) {
    long exponent = 0;
    if (!ParseExponent(at + 1, end, exponent)) return false;
    text += 'e' + std::to_string(exponent);
    at = end;
  }
  if (at != end) return false;

#if ELLIPSE_SOFT_EXTENDED
  // The software type converts on its own, rounded as strtold does on the x87.
  return SoftExtended::FromDecimal(text.c_str(), value);
#else
  errno = 0;
  char* parsedEnd = nullptr;
  Extended parsed = std::strtold(text.c_str(), &parsedEnd);
  if (parsedEnd != text.c_str() + text.size()) return false;
  if (errno == ERANGE && (parsed == HUGE_VALL || parsed == -HUGE_VALL)) return false;
  value = parsed;
  return true;
#endif
}

NumberStatus ReadNumber(ByteSource& input, Extended& value) {
  int c;
  do {
    c = input.Next();
    if (c < 0) return NumberStatus::kEndOfInput;
  } while (c <= 32);
  char run[kMaxNumberRun];
  size_t length = 0;
  run[length++] = static_cast<char>(c);
  while (length < kMaxNumberRun) {
    c = input.Next();
    if (c <= 32) break;  // the blank (or end of input) that closes the run
    run[length++] = static_cast<char>(c);
  }
  return ConvertNumber(run, length, value) ? NumberStatus::kNumber : NumberStatus::kBadFormat;
}
