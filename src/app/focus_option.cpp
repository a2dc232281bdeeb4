#include "app/focus_option.h"

#include <string_view>

#include "display/console/number_reader.h"
#include "geometry/geometry.h"

const char kFocusNeeds[] =
    "X or X,Y (two numbers) with F2 on the screen: |X| <= 320/230 (1.391), |Y| <= 240/230 (1.043)";

bool ParseFocus(const char* text, Extended& x, Extended& y) {
  if (!text) return false;
  const std::string_view all = text;
  const size_t comma = all.find(',');
  // Each coordinate read as the typed number is.
  auto parse = [](std::string_view part, Extended& value) {
    return !part.empty() && ConvertNumber(part.data(), part.size(), value);
  };
  y = 0.0L;
  if (!parse(all.substr(0, comma), x) || (comma != all.npos && !parse(all.substr(comma + 1), y))) return false;
  // Far beyond the screen first, before a store could overflow.
  if (!(Abs(x) < 2.0L && Abs(y) < 2.0L)) return false;
  // F2 as stored against the limits named: a stored value times 230 is exact
  // and never exactly 320 or 240, so F2's pixel is on the screen.
  const Extended storedX = StoredReal(x), storedY = StoredReal(y);
  return Abs(storedX) * kPixelsPerUnit <= Extended(kOriginX) &&
         Abs(storedY) * kPixelsPerUnit <= Extended(kOriginY);
}
