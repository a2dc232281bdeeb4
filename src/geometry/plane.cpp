#include "geometry/geometry.h"

#include <cmath>

ProgramState state;

void MapToScreen(StoredReal x, StoredReal y, int16_t& sx, int16_t& sy) {
  // Unsigned so that wrapping past 32 bits is defined; the low 16 bits stay.
  uint32_t screenX = static_cast<uint32_t>(Trunc(x * kPixelsPerUnit)) + kOriginX;
  uint32_t screenY = kOriginY - static_cast<uint32_t>(Trunc(y * kPixelsPerUnit));
  sx = static_cast<int16_t>(screenX & 0xFFFF);
  sy = static_cast<int16_t>(screenY & 0xFFFF);
}

constexpr int kStoredSignificandBits = 40;  // the stored real's, its hidden bit included

StoredReal FromScreen(int32_t pixels) {
  StoredReal value = Extended(pixels) / kPixelsPerUnit;
  // Rounded, value * 230 may fall short of the pixel; the next stored real does not.
  if (Trunc(value * kPixelsPerUnit) != pixels) {
    int exponent = 0;
    std::frexp(value.Value(), &exponent);
    const double away = std::ldexp(1.0, exponent - kStoredSignificandBits);
    value = Extended(value.Value() + (pixels > 0 ? away : -away));
  }
  return value;
}

int16_t EllipseHalfHeight() {
  return static_cast<int16_t>(Trunc(Sqrt(1.0L - state.f2x * state.f2x) * 114.0L));
}
