// The proof: Q, where F1P meets the bisector, is where it touches the curve.
#include <cstdio>

#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

// The stroke is passed in, so that drawing, erasing and restoring run through the same end points
// and differ only in what they do to the pixels.
void StrokeSegment(const ScreenSegment& segment, Stroke stroke) {
  if (segment.shown) stroke(segment.x1, segment.y1, segment.x2, segment.y2);
}

void StrokeCross(const ContactPoint& q, Stroke stroke) {
  // Only the cross depends on Q being on the screen; each segment has its own `shown` and may
  // still be stroked.
  if (!q.onScreen) return;
  stroke(static_cast<int16_t>(q.x - kCrossArm), q.y, static_cast<int16_t>(q.x + kCrossArm), q.y);
  stroke(q.x, static_cast<int16_t>(q.y - kCrossArm), q.x, static_cast<int16_t>(q.y + kCrossArm));
}

std::string ProofText(const ContactPoint& q) {
  char text[96];
  if (DirectorLine()) {
    if (!q.found) return "no Q: the bisector is parallel to the perpendicular at P";
    std::snprintf(text, sizeof text, "QF2 = QP = %.3f", q.distanceP);
    return text;
  }
  if (!q.found) return "no Q: the bisector is parallel to F1P";
  const ConicKind conic = FocusConic();
  // The sum of the distances is constant on an ellipse or circle, their difference on a hyperbola.
  // Each number is rounded by itself, so the last digit may seem off: 0.3334 + 0.3334 reads "0.333
  // + 0.333 = 0.667".
  const bool sum = conic == ConicKind::kEllipse || conic == ConicKind::kCircle;
  std::snprintf(text, sizeof text, sum ? "QF1 + QF2 = %.3f + %.3f = %.3f" : "QF1 - QF2 = %.3f - %.3f = %.3f",
                q.distanceF1, q.distanceF2,
                sum ? q.distanceF1 + q.distanceF2 : q.distanceF1 - q.distanceF2);
  return text;
}

}  // namespace


// The text is made once and kept with the marks, so RestoreProof covers the very characters
// DrawProof wrote, and PlaceLabels can keep names off them.
ProofMarks PlaceProof() {
  const ContactPoint q = PlaceContactPoint();
  return {true, q, ProofText(q)};
}

// Without Q there is no segment nor cross to stroke.
void DrawProof(const ProofMarks& proof, bool erase) {
  const ContactPoint& q = proof.q;
  SetColor(erase ? kBlack : kLightGreen);
  StrokeSegment(q.toF1, Line);
  SetColor(erase ? kBlack : kLightRed);
  StrokeSegment(q.toF2, Line);
  StrokeSegment(q.toP, Line);
  StrokeCross(q, Line);
  SetColor(erase ? kBlack : kYellow);
  OutTextXY(kProofTextLeft, kProofTextTop, proof.text);
}

void RestoreProof(const ProofMarks& proof) {
  const ContactPoint& q = proof.q;
  StrokeSegment(q.toF1, RestoreLine);
  StrokeSegment(q.toF2, RestoreLine);
  StrokeSegment(q.toP, RestoreLine);
  StrokeCross(q, RestoreLine);
  RestoreText(kProofTextLeft, kProofTextTop, proof.text);
}
