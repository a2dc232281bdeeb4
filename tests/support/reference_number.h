// The accepted number form written once more, independently of the reader,
// as a regular expression; it says whether a run is in the form and gives
// the text that strtold reads to the same number.
//   [+|-] (digits [. [digits]] | . [digits])
//   [E|e [+|-] (digits | $ hexdigits)], exponent value within -4998..4998
#pragma once

#include <regex>
#include <string>

inline bool ReferenceNumber(const std::string& run, std::string& strtoldText) {
  static const std::regex form(
      "([+-]?)(?:([0-9]+)(?:\\.([0-9]*))?|\\.([0-9]*))"
      "(?:[Ee]([+-]?)(?:([0-9]+)|\\$([0-9A-Fa-f]+)))?");
  std::smatch parts;
  if (!std::regex_match(run, parts, form)) return false;
  long exponent = 0;
  if (parts[6].matched || parts[7].matched) {
    std::string digits = parts[6].matched ? parts[6].str() : parts[7].str();
    int base = parts[6].matched ? 10 : 16;
    size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    if (digits.size() > 4) return false;  // beyond 4998 in either base
    exponent = std::stol(digits, nullptr, base);
    if (exponent > 4998) return false;
    if (parts[5].str() == "-") exponent = -exponent;
  }
  std::string whole = parts[2].matched ? parts[2].str() : "0";
  std::string fraction = parts[3].matched ? parts[3].str() : parts[4].str();
  strtoldText = parts[1].str() + whole + "." + fraction + "e" + std::to_string(exponent);
  return true;
}
