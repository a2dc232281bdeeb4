#include "geometry/geometry.h"

// Stored x1, x2, y1, y2 in that order, each formula reading the stored values.
// First: x >= 0 when a = 0, y >= 0 when b = 0, else the smaller x. Abs keeps
// a line that misses the circle defined.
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
