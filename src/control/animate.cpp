#include "control/control.h"
#include "display/console.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr Extended kAngleLimit = 62.83185307179586L;     // 20 pi: ten turns
constexpr Extended kFinalOffset = 1.2566370614359172L;   // 0.4 pi
constexpr Extended kLabelLow = 0.07L;
constexpr Extended kLabelHigh = 0.93L;
constexpr int kPause = 5000;

void DrawFinalPicture() {
  ProgramState& s = state;
  DrawConstruction(s.angle, kRed);
  DrawConstruction(s.angle + kFinalOffset, kLightMagenta);
  DrawConstruction(s.angle - kFinalOffset, kLightBlue);
  SetColor(kGreen);
  Circle(s.centreX, s.centreY, 114);
  SetColor(kYellow);
  Ellipse(s.centreX, s.centreY, 0, 360, 115, EllipseHalfHeight());
  OutTextXY(0, 0, "esc");
  if (Abs(s.f2x) >= kLabelLow && Abs(s.f2x) <= kLabelHigh) {
    OutTextXY(315, 245, "F1");
    OutTextXY(static_cast<int16_t>(s.f2sx - 5), 245, "F2");
  }
}

}  // namespace

void RedrawFigures() {
  ProgramState& s = state;
  SetColor(kYellow);
  Ellipse(s.centreX, s.centreY, 0, 360, 115, EllipseHalfHeight());
  SetColor(kWhite);
  Circle(s.f1sx, s.f1sy, 230);
  SetColor(kGreen);
  Circle(s.centreX, s.centreY, 114);
}

void AdvanceAngle() {
  ProgramState& s = state;
  s.angle = s.angle + s.angleStep;
  if (s.angle > kAngleLimit) s.angle = 0.0L;
}

void Animate() {
  ProgramState& s = state;
  for (bool firstWipe = true;; firstWipe = false) {
    PlaceConstruction(s.angle);  // drawn, then wiped
    DrawPlacedConstruction(kWhite);
    Delay(kPause);
    HoldFrame();
    TraceChord();
    WipeConstruction(firstWipe);
    AdvanceAngle();
    if (AnimationStops()) break;
  }
  DrawFinalPicture();
}
