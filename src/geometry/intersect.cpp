#include "geometry/geometry.h"

// The case is chosen by exact comparison with 0. Results are stored in the
// order x1, x2, y1, y2, and later formulas use the stored values; the
// construction relies on that order:
//   a = 0:     the point with x >= 0 first;
//   b = 0:     the point with y >= 0 first;
//   otherwise: the point with the smaller x first.
// The absolute value under each root keeps it defined for a line that
// misses the circle (the points then lie off it). a = b = 0 is no line: the
// construction never passes it while |f2x| < 1, which the program enforces.
void IntersectUnitCircle(StoredReal a, StoredReal b, StoredReal c, StoredReal& x1,
                         StoredReal& y1, StoredReal& x2, StoredReal& y2) {
  ProgramState& s = state;
  if (a == 0.0L) {
    x1 = Sqrt(Abs(c * c / b / b - 1.0L));
    x2 = -x1;
    y1 = (c - a * x1) / b;
    y2 = (c - a * x2) / b;
  } else if (b == 0.0L) {
    x1 = c / a;
    x2 = x1;
    y1 = Sqrt(Abs(1.0L - x1 * x1));
    y2 = -y1;
  } else {
    s.quadA = a * a / b / b + 1.0L;
    s.quadB = c * -2.0L * a / b / b;
    s.quadC = c * c / b / b - 1.0L;
    s.disc = s.quadB * s.quadB - s.quadA * 4.0L * s.quadC;
    x1 = (-s.quadB - Sqrt(Abs(s.disc))) / 2.0L / s.quadA;
    x2 = (-s.quadB + Sqrt(Abs(s.disc))) / 2.0L / s.quadA;
    y1 = (c - a * x1) / b;
    y2 = (c - a * x2) / b;
  }
}
