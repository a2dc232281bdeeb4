// The plane: the program's state, world to screen, where the construction
// lies. Computes only. Unit: the director circle's radius; origin F1; y up.
#pragma once

#include <cstdint>

#include "common/stored_real.h"

// Every working value of the run; arrays run 1..3 as the construction is told.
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
  int16_t centreY, centreX;  // the ellipse's centre on screen
};

extern ProgramState state;

constexpr Extended kPixelsPerUnit = 230.0L;
constexpr int32_t kOriginX = 320;
constexpr int32_t kOriginY = 240;

// sx = Trunc(x * 230) + 320, sy = 240 - Trunc(y * 230), low 16 bits kept.
void MapToScreen(StoredReal x, StoredReal y, int16_t& sx, int16_t& sy);

// The stored distance nearest pixels / 230 that MapToScreen puts exactly on
// that pixel: where the pointer is.
StoredReal FromScreen(int32_t pixels);

// The ellipse's vertical semi-axis in pixels for the current f2x (|f2x| <= 1).
int16_t EllipseHalfHeight();

// Where a x + b y = c meets the unit circle, in a fixed order; a, b not both 0.
void IntersectUnitCircle(StoredReal a, StoredReal b, StoredReal c, StoredReal& x1,
                         StoredReal& y1, StoredReal& x2, StoredReal& y2);

// What the bisectors envelop: with F2 inside the director circle an ellipse
// of major axis 1 (a circle at F1), outside a hyperbola, on it (within a
// tolerance) nothing, every bisector passing through F1; with the director
// line the parabola of focus F2, or nothing for F2 on the line.
enum class ConicKind { kEllipse, kCircle, kHyperbola, kNone, kParabola };
ConicKind FocusConic();
// The director: the unit circle about F1, or the line y = -1 (its lowest tangent).
void UseDirectorLine(bool on);
bool DirectorLine();
constexpr Extended kDirectorLineY = -1.0L;
constexpr int16_t kDirectorLineRow = 470;  // its row on the screen
// P on the line for angle t: each turn sweeps its visible part once, left to
// right at an even pace, so the chords touch at evenly spaced abscissae.
StoredReal DirectorLineX(StoredReal t);
// The angle whose P lies on the line at abscissa x, within a turn.
Extended DirectorLineAngle(Extended x);
// F2 on the axis inside the circle: the demonstration's own pictures.
bool DemonstrationFocus();

// Inside the circle: the chord's ends and the far point (three lines);
// outside or on it the bisector across the screen (one), or none when P is F2.
struct ConstructionEnds {
  int16_t x[3] = {}, y[3] = {};  // chord end 1, chord end 2, far point
  int lines = 3;                 // 3, 1 or 0
};

// The construction for angle t: inside the circle each value is stored in the
// state as worked out; across it only the ends are returned.
ConstructionEnds PlaceConstruction(StoredReal t);

// A segment of the plane as much of it as lies on the screen.
struct ScreenSegment {
  bool shown = false;  // some of it lies on the screen
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Why the bisector touches: Q, where F1P meets it, has QF2 = QP, so QF1 +- QF2
// is QF1 +- QP = F1P = 1. With the line, Q is above P: QF2 = QP (no QF1).
struct ContactPoint {
  bool found = false;     // false: the bisector is parallel to F1P, or there is none
  bool onScreen = false;  // Q's own pixel lies on the screen
  int16_t x = 0, y = 0;   // Q on the screen, when it lies on it
  ScreenSegment toF1, toF2, toP;  // QF1, QF2 and QP
  double distanceF1 = 0, distanceF2 = 0;  // |QF1| and |QF2| in world units
  double distanceP = 0;                   // |QP|, with the director line
};
ContactPoint PlaceContactPoint();
