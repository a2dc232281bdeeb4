#include "geometry/geometry.h"

ProgramState state;

void MapToScreen(StoredReal x, StoredReal y, int16_t& sx, int16_t& sy) {
  // Unsigned so that wrapping past 32 bits is defined; the low 16 bits stay.
  uint32_t screenX = static_cast<uint32_t>(Trunc(x * kPixelsPerUnit)) + kOriginX;
  uint32_t screenY = kOriginY - static_cast<uint32_t>(Trunc(y * kPixelsPerUnit));
  sx = static_cast<int16_t>(screenX & 0xFFFF);
  sy = static_cast<int16_t>(screenY & 0xFFFF);
}

int16_t EllipseHalfHeight() {
  return static_cast<int16_t>(Trunc(Sqrt(1.0L - state.f2x * state.f2x) * 114.0L));
}
