#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr Extended kAngleLimit = 62.83185307179586L;     // 20 pi: ten turns
constexpr Extended kFinalOffset = 1.2566370614359172L;   // 0.4 pi
constexpr Extended kLabelLow = 0.07L;
constexpr Extended kLabelHigh = 0.93L;
// Off the demonstration's axis the foci are named only this far apart (pixels): no overlap.
constexpr int kLabelsApart = 16;

void StrokeConstruction(const ConstructionEnds& ends, Stroke stroke) {
  if (ends.lines >= 1) stroke(ends.x[0], ends.y[0], ends.x[1], ends.y[1]);
  if (ends.lines == 3) {
    stroke(ends.x[0], ends.y[0], ends.x[2], ends.y[2]);
    stroke(ends.x[1], ends.y[1], ends.x[2], ends.y[2]);
  }
}

void DrawConstructionLines(const ConstructionEnds& ends, int colour) {
  SetColor(colour);
  StrokeConstruction(ends, Line);
}

void DrawDirector() {
  SetColor(kWhite);
  if (DirectorLine())
    Line(0, kDirectorLineRow, kScreenWidth - 1, kDirectorLineRow);
  else
    Circle(state.f1sx, state.f1sy, 230);
}

// The envelope; nothing for F2 on the director.
void DrawConic() {
  const ProgramState& s = state;
  SetColor(kYellow);
  if (DemonstrationFocus()) {
    Ellipse(s.centreX, s.centreY, 0, 360, 115, EllipseHalfHeight());
    return;
  }
  if (FocusConic() == ConicKind::kNone) return;
  // F2 where the world puts it, between pixels: the curve is the true one.
  const double f2x = static_cast<double>(s.f2x * kPixelsPerUnit) + kOriginX;
  const double f2y = kOriginY - static_cast<double>(s.f2y * kPixelsPerUnit);
  if (DirectorLine())
    Parabola(f2x, f2y, kDirectorLineRow);
  else
    Conic(s.f1sx, s.f1sy, f2x, f2y, 230);
}

// Where the midpoints of P and F2 lie: the auxiliary circle, or the tangent
// at the parabola's vertex (none for F2 on the line).
void DrawAuxiliary() {
  SetColor(kGreen);
  if (!DirectorLine()) {
    Circle(state.centreX, state.centreY, 114);
    return;
  }
  if (FocusConic() == ConicKind::kNone) return;
  int16_t x = 0, y = 0;
  MapToScreen(0.0L, (state.f2y + kDirectorLineY) / 2.0L, x, y);
  Line(0, y, kScreenWidth - 1, y);
}

void DrawLabels() {
  ProgramState& s = state;
  if (DemonstrationFocus()) {
    if (Abs(s.f2x) >= kLabelLow && Abs(s.f2x) <= kLabelHigh) {
      OutTextXY(315, 245, "F1");
      OutTextXY(static_cast<int16_t>(s.f2sx - 5), 245, "F2");
    }
    return;
  }
  if (!DirectorLine()) {  // F1 has no part in the parabola
    const int dx = s.f2sx - s.f1sx, dy = s.f2sy - s.f1sy;
    if (dx * dx + dy * dy < kLabelsApart * kLabelsApart) return;
    OutTextXY(static_cast<int16_t>(s.f1sx - 5), static_cast<int16_t>(s.f1sy + 5), "F1");
  }
  OutTextXY(static_cast<int16_t>(s.f2sx - 5), static_cast<int16_t>(s.f2sy + 5), "F2");
}

void DrawFinalPicture() {
  ProgramState& s = state;
  DrawConstruction(s.angle, kRed);
  DrawConstruction(s.angle + kFinalOffset, kLightMagenta);
  DrawConstruction(s.angle - kFinalOffset, kLightBlue);
  DrawAuxiliary();
  DrawConic();
  if (ShownPalette() != kPaperPalette) OutTextXY(0, 0, "esc");  // a print has no keys
  DrawLabels();
  if (modes.proof) {  // for the red construction, the one the animation stopped at
    PlaceConstruction(s.angle);
    DrawProof(PlaceProof(), false);
  }
  ShowHelpFor(true);
}

// Once the figures are on the screen, putting the figure layer back under the lines gives
// the same picture as drawing every figure again, for the pixels under the lines alone.
// The first wipe after a new screen (which drops the layer) draws them, over the frame in colour 0.
void WipeFrame(const FrameDrawing& frame) {
  if (!FigureLayerHeld()) {
    DrawConstructionLines(frame.ends, kBlack);
    if (frame.proof.shown) DrawProof(frame.proof, true);
    DrawLabels(frame.labels, true);
    BeginFigureLayer();
    RedrawFigures();
    EndFigureLayer();
    return;
  }
  StrokeConstruction(frame.ends, RestoreLine);
  if (frame.proof.shown) RestoreProof(frame.proof);
  RestoreLabels(frame.labels);
  SetColor(kGreen);  // the colour that redrawing the figures leaves
}

}  // namespace

void DrawConstruction(StoredReal t, int colour) { DrawConstructionLines(PlaceConstruction(t), colour); }

void DrawStaticScene() {
  ProgramState& s = state;
  SetBkColor(kBlue);
  ClearDevice();
  MapToScreen(s.f1x, s.f1y, s.f1sx, s.f1sy);
  MapToScreen(s.f2x, s.f2y, s.f2sx, s.f2sy);
  DrawDirector();
  if (!DirectorLine()) PutPixel(s.f1sx, s.f1sy, kRed);  // F1 has no part in the parabola
  PutPixel(s.f2sx, s.f2sy, kYellow);

  s.angleStep = 0.01L;
  s.angle = 0.0L;
  s.centreX = static_cast<int16_t>(static_cast<int16_t>(s.f1sx + s.f2sx) / 2);
  s.centreY = static_cast<int16_t>(static_cast<int16_t>(s.f1sy + s.f2sy) / 2);
  ShowFocusStatus();
}

FrameDrawing DrawFrame(StoredReal t) {
  FrameDrawing frame;
  frame.ends = PlaceConstruction(t);
  DrawConstructionLines(frame.ends, kWhite);
  if (modes.proof) {
    frame.proof = PlaceProof();
    DrawProof(frame.proof, false);
  }
  if (modes.exploring) {
    frame.labels = PlaceLabels(frame.proof);
    DrawLabels(frame.labels, false);
  }
  return frame;
}

void RedrawFigures() {
  if (DirectorLine()) {  // the tangent at the vertex runs along the curve there: the curve over it
    DrawAuxiliary();
    DrawDirector();
    DrawConic();
    SetColor(kGreen);  // the colour the circle's figures leave
    return;
  }
  DrawConic();
  DrawDirector();
  DrawAuxiliary();
}

void AdvanceAngle() {
  state.angle = state.angle + state.angleStep;
  if (state.angle > kAngleLimit) state.angle = 0.0L;
}

// One frame: place and draw, pause, wipe (with the figures redrawn), advance.
void Animate() {
  ShowHelpFor(false);
  for (;;) {
    FrameDrawing frame = DrawFrame(state.angle);
    FrameTick(kFramePause);
    HoldFrame(frame);
    TraceChord(frame.ends);
    WipeFrame(frame);
    AdvanceAngle();
    if (AnimationStops()) break;
  }
  DrawFinalPicture();
}
