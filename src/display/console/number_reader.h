// Reading a real number from typed or piped text: blanks and line ends
// (every code of 32 or less) are skipped across lines, the next run of at
// most 64 characters above 32 is taken, and the whole run must be a number:
//   [+|-] digits [. digits] | [+|-] [digits] . [digits]
//   then optionally E|e [+|-] (decimal digits | $ hexadecimal digits)
// with an exponent from -4998 to 4998 and a value within the Extended range.
// Nothing after the run is read.
#pragma once

#include <cstddef>

#include "common/extended.h"

// Bytes of input, one at a time; -1 once input has ended.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Next() = 0;
};

enum class NumberStatus { kNumber, kBadFormat, kEndOfInput };

constexpr int kMaxNumberRun = 64;

NumberStatus ReadNumber(ByteSource& input, Extended& value);

// One run already cut from the input; false when it is not a number.
bool ConvertNumber(const char* run, size_t length, Extended& value);
