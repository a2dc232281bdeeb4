/*
 * Rebiases and packs the stored double's bit fields into the 48-bit image, and passes store errors
 * to RuntimeError.
 */
#include "common/stored_real.h"

#include "common/process.h"

void StoredReal::Stop(int code) { RuntimeError(code); }

uint64_t StoredReal::Bits() const {
  if (value_ == 0.0) return 0;
  const uint64_t raw = __builtin_bit_cast(uint64_t, value_);
  uint64_t sign = raw >> 63;
  uint64_t exponent = ((raw >> 52) & 0x7FF) - 1023 + 129;
  // The 13 bits dropped are already zero after Round.
  uint64_t fraction = (raw & ((uint64_t{1} << 52) - 1)) >> (52 - 39);
  return (sign << 47) | (fraction << 8) | exponent;
}
