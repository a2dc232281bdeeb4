#include "geometry/geometry.h"

namespace {

constexpr Extended kSameAsP = 0.001L;  // tolerance of the comparison with P

}  // namespace

ConstructionEnds PlaceConstruction(StoredReal t) {
  ProgramState& s = state;
  s.cosT = Cos(t);
  s.sinT = Sin(t);
  s.midX = (s.f2x + s.cosT) / 2.0L;
  s.midY = (s.f2y + s.sinT) / 2.0L;
  s.dirX = s.f2x - s.cosT;
  s.dirY = s.f2y - s.sinT;

  // The perpendicular bisector of P and F2: dirX * x + dirY * y = lineC.
  s.lineC = s.dirX * s.midX + s.dirY * s.midY;
  IntersectUnitCircle(s.dirX, s.dirY, s.lineC, s.ptX[1], s.ptY[1], s.ptX[2], s.ptY[2]);
  MapToScreen(s.ptX[1], s.ptY[1], s.sx[1], s.sy[1]);
  MapToScreen(s.ptX[2], s.ptY[2], s.sx[2], s.sy[2]);

  // The line through P and F2: (-dirY) * x + dirX * y = lineC. Its points
  // overwrite the chord ends in the world; their screen places stay.
  s.lineC = -s.dirY * s.midX + s.dirX * s.midY;
  StoredReal minusDirY = -s.dirY;
  IntersectUnitCircle(minusDirY, s.dirX, s.lineC, s.ptX[1], s.ptY[1], s.ptX[2], s.ptY[2]);
  if (Abs(s.cosT - s.ptX[1]) < kSameAsP && Abs(s.sinT - s.ptY[1]) < kSameAsP) {
    s.ptX[3] = s.ptX[2];  // point 1 is P itself
    s.ptY[3] = s.ptY[2];
  } else {
    s.ptX[3] = s.ptX[1];
    s.ptY[3] = s.ptY[1];
  }
  MapToScreen(s.ptX[3], s.ptY[3], s.sx[3], s.sy[3]);
  return {{s.sx[1], s.sx[2], s.sx[3]}, {s.sy[1], s.sy[2], s.sy[3]}};
}
