// The plane: the program-wide state, the one mapping from world to screen,
// the line-and-circle intersection and where the construction for one angle
// lies. Geometry computes only; it draws nothing.
// World unit: the director circle's radius; origin: F1; y up.
#pragma once

#include <cstdint>
#include <string>

#include "common/stored_real.h"

// Every working value of the program, alive for the whole run. Arrays run
// 1..3 (index 0 unused) so the code reads as the construction is told.
struct ProgramState {
  StoredReal f1x, f1y;  // focus F1, always the origin
  StoredReal f2x;       // abscissa of focus F2, as entered
  StoredReal f2y;       // ordinate of focus F2: 0 unless the focus was given with one
  StoredReal ptX[4], ptY[4];  // the latest intersection's two points, then the far point
  StoredReal cosT, sinT;      // P: on the director circle (cos t, sin t), or on the line
  StoredReal angle;           // current angle t, radians
  StoredReal midX, midY;      // midpoint of P and F2
  StoredReal dirX, dirY;      // F2 - P
  StoredReal lineC;           // right-hand side of the line handed to the intersection
  StoredReal quadA, quadB, quadC, disc;  // the intersection's scratch values
  StoredReal angleStep;                  // 0.01 per frame
  int16_t f1sx, f1sy;                    // F1 on screen
  int16_t f2sx, f2sy;                    // F2 on screen
  int16_t sx[4], sy[4];                  // chord ends and far point on screen
  int16_t graphDriver, graphMode;
  int16_t centreY, centreX;  // the ellipse's centre on screen
  std::string driverPath;
  char lastKey;
};

extern ProgramState state;

constexpr Extended kPixelsPerUnit = 230.0L;
constexpr int32_t kOriginX = 320;
constexpr int32_t kOriginY = 240;

// sx = Trunc(x * 230) + 320, sy = 240 - Trunc(y * 230), in 32 bits, low 16
// bits kept.
void MapToScreen(StoredReal x, StoredReal y, int16_t& sx, int16_t& sy);

// The stored distance nearest `pixels` / 230 that MapToScreen puts
// exactly `pixels` from the origin (x to the right, y up): the point of a
// pixel the pointer is on.
StoredReal FromScreen(int32_t pixels);

// Trunc(Sqrt(1 - f2x * f2x) * 114): the ellipse's vertical semi-axis in
// pixels, from the current f2x. Needs |f2x| <= 1.
int16_t EllipseHalfHeight();

// The two points where a * x + b * y = c meets the unit circle, in a fixed
// order (see the definition). Precondition: a and b are not both 0.
void IntersectUnitCircle(StoredReal a, StoredReal b, StoredReal c, StoredReal& x1,
                         StoredReal& y1, StoredReal& x2, StoredReal& y2);

// What the bisectors envelop for the focus F2 as it stands: the ellipse
// with foci F1 and F2 and major axis 1 while F2 is inside the director
// circle (the circle of radius 1/2 when F2 is F1), both branches of the
// hyperbola with that transverse axis when F2 is outside, and nothing when
// F2 is on the circle (within a small tolerance), where every bisector
// passes through F1.
enum class ConicKind { kEllipse, kCircle, kHyperbola, kNone, kParabola };
ConicKind FocusConic();

// The director: the unit circle about F1, or the line y = -1 (the circle's
// lowest tangent), onto which the folding gives the parabola with focus F2
// and that directrix (nothing for F2 on the line).
void UseDirectorLine(bool on);
bool DirectorLine();
constexpr Extended kDirectorLineY = -1.0L;
// The screen's row of the director line.
constexpr int16_t kDirectorLineRow = 470;
// P on the director line for angle t: each turn of t (2 pi) sweeps the
// line's visible part once, left to right at an even pace, so that the
// chords touch the parabola at evenly spaced abscissae across the picture.
StoredReal DirectorLineX(StoredReal t);
// The angle whose P lies on the line at abscissa x (within a turn).
Extended DirectorLineAngle(Extended x);
// F2 on the axis strictly inside the circle, where the demonstration puts
// it: its own ellipse, construction and labels, exactly as they were.
bool DemonstrationFocus();

// Where the construction for one angle lies on the screen. Inside the
// circle: the bisector chord's two ends and the far point, the three points
// the construction joins (three lines). Outside it or on it: the bisector
// alone across the screen, from x[0], y[0] to x[1], y[1] (one line), or
// nothing at all when P falls on F2 and there is no bisector.
struct ConstructionEnds {
  int16_t x[3] = {}, y[3] = {};  // chord end 1, chord end 2, far point
  int lines = 3;                 // 3, 1 or 0
};

// Works out the construction for angle t: P, the bisector of P and F2, its
// chord of the director circle and the far point (or, outside the circle,
// the bisector's ends on the screen's edge), every value stored in the
// program-wide state as it is worked out (sx, sy included). Computes only:
// the caller draws it.
ConstructionEnds PlaceConstruction(StoredReal t);

// A segment of the plane as much of it as lies on the screen.
struct ScreenSegment {
  bool shown = false;  // some of it lies on the screen
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Why the bisector touches the curve, for the construction last placed: Q,
// where the line F1P meets the bisector, is the point of contact; QF2 and
// QP are equal, so QF1 + QF2 (the ellipse) or QF1 - QF2 (the hyperbola) is
// QF1 + QP or QF1 - QP, which is F1P = 1 along the line F1P. With the
// director line Q is where the perpendicular to the line at P meets the
// bisector: QF2 = QP, Q's distance to the directrix (toF1 is not shown).
struct ContactPoint {
  bool found = false;     // false: the bisector is parallel to F1P, or there is none
  bool onScreen = false;  // Q's own pixel lies on the screen
  int16_t x = 0, y = 0;   // Q on the screen, when it lies on it
  ScreenSegment toF1, toF2, toP;  // QF1, QF2 and QP
  double distanceF1 = 0, distanceF2 = 0;  // |QF1| and |QF2| in world units
  double distanceP = 0;                   // |QP|, with the director line
};
ContactPoint PlaceContactPoint();
