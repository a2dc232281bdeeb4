#include "display/console/number_reader.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxExponent = 4998;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ConvertNumber(const char* run, size_t length, Extended& value) {
  const char* at = run;
  const char* end = run + length;
  std::string text;  // the number rewritten for strtold: sign, digits, '.', digits, 'e', exponent
  if (at < end && (*at == '+' || *at == '-')) text += *at++;
  text += '0';  // so that "." alone and ".5" read as numbers
  const char* mantissa = at;
  while (at < end && IsDigit(*at)) text += *at++;
  if (at < end && *at == '.') {
    text += *at++;
    while (at < end && IsDigit(*at)) text += *at++;
  }
  if (at == mantissa) return false;  // neither a digit nor the point
  if (at < end && (*at == 'E' || *at == 'e')) {
    text += 'e';
    ++at;
    if (at < end && (*at == '+' || *at == '-')) text += *at++;
    // The rest is all the exponent's digits; past the bound it is refused.
    const bool hex = at < end && *at == '$';
    unsigned long magnitude = 0;
    const auto [parsed, error] = std::from_chars(hex ? at + 1 : at, end, magnitude, hex ? 16 : 10);
    if (error != std::errc() || parsed != end || magnitude > kMaxExponent) return false;
    text += std::to_string(magnitude);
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
  do c = input.Next();
  while (c >= 0 && c <= 32);
  if (c < 0) return NumberStatus::kEndOfInput;
  char run[kMaxNumberRun];
  size_t length = 0;
  do run[length++] = static_cast<char>(c);
  while (length < kMaxNumberRun && (c = input.Next()) > 32);  // a blank or the end closes it
  return ConvertNumber(run, length, value) ? NumberStatus::kNumber : NumberStatus::kBadFormat;
}
