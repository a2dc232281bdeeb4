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

// The wipe: the construction drawn again in colour 0, then the ellipse and
// the two circles drawn again where it crossed them. From the second frame
// on every figure pixel already shows its figure's colour, so the same
// picture comes from putting the figure layer back along the three lines:
// a few hundred pixels instead of the figures' thousands. The first wipe
// brings the ellipse and the auxiliary circle onto the screen, so it draws
// them whole, into the layer as well; so does a wipe after the screen was
// drawn anew (the explorer's new focus). While the trace is laid down the
// wipe is the plain one, which puts back the trace's grey from the
// underlay.
void WipeConstruction(const ConstructionEnds& ends, bool firstWipe) {
  if (Tracing()) {
    DrawConstructionLines(ends, kBlack);
    RedrawFigures();
    return;
  }
  if (firstWipe || !FigureLayerHeld()) {
    DrawConstructionLines(ends, kBlack);
    BeginFigureLayer();
    RedrawFigures();
    EndFigureLayer();
    return;
  }
  RestoreLine(ends.x[0], ends.y[0], ends.x[1], ends.y[1]);
  RestoreLine(ends.x[0], ends.y[0], ends.x[2], ends.y[2]);
  RestoreLine(ends.x[1], ends.y[1], ends.x[2], ends.y[2]);
  SetColor(kGreen);  // the colour that redrawing the figures leaves
}

}  // namespace

void DrawConstructionLines(const ConstructionEnds& ends, int colour) {
  SetColor(colour);
  Line(ends.x[0], ends.y[0], ends.x[1], ends.y[1]);
  Line(ends.x[0], ends.y[0], ends.x[2], ends.y[2]);
  Line(ends.x[1], ends.y[1], ends.x[2], ends.y[2]);
}

void DrawConstruction(StoredReal t, int colour) { DrawConstructionLines(PlaceConstruction(t), colour); }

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

// One frame: place, draw, pause, wipe (with the figures redrawn), advance.
void Animate() {
  ProgramState& s = state;
  for (bool firstWipe = true;; firstWipe = false) {
    const ConstructionEnds ends = PlaceConstruction(s.angle);
    DrawConstructionLines(ends, kWhite);
    Delay(kPause);
    HoldFrame();
    TraceChord(ends);
    WipeConstruction(ends, firstWipe);
    AdvanceAngle();
    if (AnimationStops()) break;
  }
  DrawFinalPicture();
}
