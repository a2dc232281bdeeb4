#include "app/focus_option.h"

#include <string>

#include "display/console/number_reader.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

const char kFocusNeeds[] =
    "X or X,Y (two numbers) with F2 on the screen: |X| <= 320/230 (1.391), |Y| <= 240/230 (1.043)";

namespace {

// One coordinate, read as the typed number is.
bool ParseCoordinate(const std::string& text, Extended& value) {
  return !text.empty() && ConvertNumber(text.data(), text.size(), value);
}

}  // namespace

bool ParseFocus(const char* text, Extended& x, Extended& y) {
  if (!text) return false;
  std::string all = text;
  size_t comma = all.find(',');
  y = 0.0L;
  if (!ParseCoordinate(all.substr(0, comma), x)) return false;
  if (comma != std::string::npos && !ParseCoordinate(all.substr(comma + 1), y)) return false;
  // Far beyond the screen first, before a store could overflow.
  if (!(Abs(x) < 2.0L && Abs(y) < 2.0L)) return false;
  // F2 as stored, against the limits the message names, either sign alike.
  // A stored value times 230 is exact, and never exactly 320 or 240: F2's
  // pixel is then on the screen.
  const Extended storedX = StoredReal(x), storedY = StoredReal(y);
  return Abs(storedX) * kPixelsPerUnit <= Extended(kOriginX) &&
         Abs(storedY) * kPixelsPerUnit <= Extended(kOriginY);
}
