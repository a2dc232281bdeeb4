#include <utility>

#include "geometry/geometry.h"

namespace {

constexpr Extended kSameAsP = 0.001L;  // tolerance of the comparison with P
// |F2|^2 this near 1 is on the circle: a thinner curve than doubles can draw.
constexpr Extended kOnCircle = 1e-9L;
constexpr Extended kOnLine = 1e-9L;  // the same for F2's distance to the line
// The screen in the world, half a pixel inside, so each point maps to a pixel.
const Extended kScreenLeft = Extended(-320.5L) / kPixelsPerUnit;
const Extended kScreenRight = Extended(319.5L) / kPixelsPerUnit;
const Extended kScreenBottom = Extended(-239.5L) / kPixelsPerUnit;
const Extended kScreenTop = Extended(240.5L) / kPixelsPerUnit;
constexpr Extended kUnbounded = 1e300L;  // a line's reach before it is clipped
constexpr Extended kTurn = 6.283185307179586477L;  // 2 pi
// The director line's visible part: from the screen's left edge to its right.
const Extended kLineLeft = Extended(-320.0L) / kPixelsPerUnit;
const Extended kLineWidth = Extended(640.0L) / kPixelsPerUnit;

bool directorLine = false;

// Narrows [low, high] to the s with p + s d in [from, to]; false when none.
bool ClipAxis(Extended p, Extended d, Extended from, Extended to, Extended& low, Extended& high) {
  if (d == 0.0L) return p >= from && p <= to;
  Extended s1 = (from - p) / d, s2 = (to - p) / d;
  if (s1 > s2) std::swap(s1, s2);
  if (s1 > low) low = s1;
  if (s2 < high) high = s2;
  return low <= high;
}

// The part of p + s d, s in [low, high], on the screen (Liang and Barsky).
ScreenSegment ClipToScreen(Extended px, Extended py, Extended dx, Extended dy, Extended low,
                           Extended high) {
  ScreenSegment segment;
  if (!ClipAxis(px, dx, kScreenLeft, kScreenRight, low, high) ||
      !ClipAxis(py, dy, kScreenBottom, kScreenTop, low, high))
    return segment;
  segment.shown = true;
  MapToScreen(px + low * dx, py + low * dy, segment.x1, segment.y1);
  MapToScreen(px + high * dx, py + high * dy, segment.x2, segment.y2);
  return segment;
}

ScreenSegment PlaceSegment(Extended x1, Extended y1, Extended x2, Extended y2) {
  return ClipToScreen(x1, y1, x2 - x1, y2 - y1, 0.0L, 1.0L);
}

double Distance(Extended x1, Extended y1, Extended x2, Extended y2) {
  return static_cast<double>(Sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)));
}

// Off the demonstration's axis a line may be nearly vertical, where solving
// for x loses the points: one steeper than the diagonal is solved for y.
void Intersect(StoredReal a, StoredReal b, StoredReal c, StoredReal& x1, StoredReal& y1,
               StoredReal& x2, StoredReal& y2) {
  if (DemonstrationFocus() || Abs(b) >= Abs(a))
    IntersectUnitCircle(a, b, c, x1, y1, x2, y2);
  else
    IntersectUnitCircle(b, a, c, y1, x1, y2, x2);
}

// Inside the circle: the chord and the lines from its ends to the far point.
ConstructionEnds PlaceChordConstruction() {
  ProgramState& s = state;
  Intersect(s.dirX, s.dirY, s.lineC, s.ptX[1], s.ptY[1], s.ptX[2], s.ptY[2]);
  MapToScreen(s.ptX[1], s.ptY[1], s.sx[1], s.sy[1]);
  MapToScreen(s.ptX[2], s.ptY[2], s.sx[2], s.sy[2]);

  // The line through P and F2 (-dirY x + dirX y = lineC); its points overwrite
  // the chord ends in the world, not on the screen.
  s.lineC = -s.dirY * s.midX + s.dirX * s.midY;
  Intersect(-s.dirY, s.dirX, s.lineC, s.ptX[1], s.ptY[1], s.ptX[2], s.ptY[2]);
  const bool firstIsP = Abs(s.cosT - s.ptX[1]) < kSameAsP && Abs(s.sinT - s.ptY[1]) < kSameAsP;
  const int far = firstIsP ? 2 : 1;
  s.ptX[3] = s.ptX[far];
  s.ptY[3] = s.ptY[far];
  MapToScreen(s.ptX[3], s.ptY[3], s.sx[3], s.sy[3]);
  return {{s.sx[1], s.sx[2], s.sx[3]}, {s.sy[1], s.sy[2], s.sy[3]}, 3};
}

// On or outside the circle: the bisector across the screen through M.
ConstructionEnds PlaceBisectorAcross() {
  const ProgramState& s = state;
  if (s.dirX == 0.0L && s.dirY == 0.0L) return {.lines = 0};
  const ScreenSegment across =
      ClipToScreen(s.midX, s.midY, -s.dirY, s.dirX, -kUnbounded, kUnbounded);
  if (!across.shown) return {.lines = 0};
  return {{across.x1, across.x2}, {across.y1, across.y2}, 1};
}

}  // namespace

ConicKind FocusConic() {
  const ProgramState& s = state;
  if (directorLine) return Abs(s.f2y - kDirectorLineY) <= kOnLine ? ConicKind::kNone : ConicKind::kParabola;
  if (DemonstrationFocus()) return s.f2x == 0.0L ? ConicKind::kCircle : ConicKind::kEllipse;
  const Extended squared = s.f2x * s.f2x + s.f2y * s.f2y;
  if (Abs(squared - 1.0L) <= kOnCircle) return ConicKind::kNone;
  return squared < 1.0L ? ConicKind::kEllipse : ConicKind::kHyperbola;
}

bool DemonstrationFocus() { return !directorLine && state.f2y == 0.0L && Abs(state.f2x) < 1.0L; }

void UseDirectorLine(bool on) { directorLine = on; }
bool DirectorLine() { return directorLine; }

StoredReal DirectorLineX(StoredReal t) {
  const Extended turns = t / kTurn;
  int32_t whole = Trunc(turns);
  if (turns < Extended(whole)) --whole;  // below 0: the turn before
  return kLineLeft + (turns - Extended(whole)) * kLineWidth;
}

Extended DirectorLineAngle(Extended x) { return (x - kLineLeft) / kLineWidth * kTurn; }

ConstructionEnds PlaceConstruction(StoredReal t) {
  ProgramState& s = state;
  if (directorLine) {
    s.cosT = DirectorLineX(t);
    s.sinT = kDirectorLineY;
  } else {
    s.cosT = Cos(t);
    s.sinT = Sin(t);
  }
  s.midX = (s.f2x + s.cosT) / 2.0L;
  s.midY = (s.f2y + s.sinT) / 2.0L;
  s.dirX = s.f2x - s.cosT;
  s.dirY = s.f2y - s.sinT;

  // The perpendicular bisector of P and F2: dirX * x + dirY * y = lineC.
  s.lineC = s.dirX * s.midX + s.dirY * s.midY;
  const ConicKind conic = FocusConic();
  if (conic == ConicKind::kEllipse || conic == ConicKind::kCircle) return PlaceChordConstruction();
  return PlaceBisectorAcross();
}

ContactPoint PlaceContactPoint() {
  const ProgramState& s = state;
  ContactPoint q;
  const Extended dirM = s.dirX * s.midX + s.dirY * s.midY;
  Extended qx = s.cosT, qy = s.sinT;
  if (directorLine) {
    // Q above P on the bisector: dirX px + dirY qy = dir . M.
    if (s.dirY == 0.0L) return q;
    qy = (dirM - s.dirX * qx) / s.dirY;
    q.distanceP = static_cast<double>(Abs(qy - s.sinT));
  } else {
    // Q = k P on the bisector: k (dir . P) = dir . M.
    const Extended along = s.dirX * s.cosT + s.dirY * s.sinT;
    if (along == 0.0L) return q;
    const Extended k = dirM / along;
    qx = k * s.cosT;
    qy = k * s.sinT;
    q.distanceF1 = Distance(qx, qy, s.f1x, s.f1y);
    q.toF1 = PlaceSegment(qx, qy, s.f1x, s.f1y);
  }
  q.found = true;
  q.distanceF2 = Distance(qx, qy, s.f2x, s.f2y);
  q.onScreen = qx >= kScreenLeft && qx <= kScreenRight && qy >= kScreenBottom && qy <= kScreenTop;
  if (q.onScreen) MapToScreen(qx, qy, q.x, q.y);
  q.toF2 = PlaceSegment(qx, qy, s.f2x, s.f2y);
  q.toP = PlaceSegment(qx, qy, s.cosT, s.sinT);
  return q;
}
