// The proof, shown while exploring: Q, where the line F1P meets the
// bisector, is where the bisector touches the curve. Its marks are drawn
// with the construction, in the picture, and wiped with it.
#include <cstdio>

#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr int16_t kTextLeft = 0, kTextTop = 472;  // the picture's last text line
constexpr int kCrossArm = 2;                      // Q's cross: five pixels each way

bool proofShown = false;

void DrawSegment(const ScreenSegment& segment) {
  if (segment.shown) Line(segment.x1, segment.y1, segment.x2, segment.y2);
}

std::string ProofText(const ContactPoint& q) {
  if (!q.found) return "no Q: the bisector is parallel to F1P";
  const ConicKind conic = FocusConic();
  const bool sum = conic == ConicKind::kEllipse || conic == ConicKind::kCircle;
  char text[96];
  std::snprintf(text, sizeof text, sum ? "QF1 + QF2 = %.3f + %.3f = %.3f" : "QF1 - QF2 = %.3f - %.3f = %.3f",
                q.distanceF1, q.distanceF2,
                sum ? q.distanceF1 + q.distanceF2 : q.distanceF1 - q.distanceF2);
  return text;
}

}  // namespace

void UseProof(bool on) { proofShown = on; }
bool ProofShown() { return proofShown; }

ProofMarks PlaceProof() {
  ProofMarks proof;
  proof.shown = true;
  proof.q = PlaceContactPoint();
  proof.text = ProofText(proof.q);
  return proof;
}

void DrawProof(const ProofMarks& proof, bool erase) {
  const ContactPoint& q = proof.q;
  if (q.found) {
    SetColor(erase ? kBlack : kLightGreen);
    DrawSegment(q.toF1);
    SetColor(erase ? kBlack : kLightRed);
    DrawSegment(q.toF2);
    DrawSegment(q.toP);
    if (q.onScreen) {
      Line(static_cast<int16_t>(q.x - kCrossArm), q.y, static_cast<int16_t>(q.x + kCrossArm), q.y);
      Line(q.x, static_cast<int16_t>(q.y - kCrossArm), q.x, static_cast<int16_t>(q.y + kCrossArm));
    }
  }
  SetColor(erase ? kBlack : kYellow);
  OutTextXY(kTextLeft, kTextTop, proof.text);
}

void RestoreProof(const ProofMarks& proof) {
  const ContactPoint& q = proof.q;
  auto restore = [](const ScreenSegment& segment) {
    if (segment.shown) RestoreLine(segment.x1, segment.y1, segment.x2, segment.y2);
  };
  if (q.found) {
    restore(q.toF1);
    restore(q.toF2);
    restore(q.toP);
    if (q.onScreen) {
      RestoreLine(static_cast<int16_t>(q.x - kCrossArm), q.y, static_cast<int16_t>(q.x + kCrossArm), q.y);
      RestoreLine(q.x, static_cast<int16_t>(q.y - kCrossArm), q.x, static_cast<int16_t>(q.y + kCrossArm));
    }
  }
  RestoreText(kTextLeft, kTextTop, proof.text);
}
