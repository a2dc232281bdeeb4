#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

// The wipe draws the construction in colour 0 and then the ellipse and the
// two circles again, which puts back every figure pixel it crossed. From the
// second frame on every figure pixel already shows its figure's colour, so
// the same picture comes from the wipe alone with the crossed pixels taken
// from an underlay of the figures: a few hundred pixels a frame instead of
// the figures' thousands. The first wipe is the one that brings the ellipse
// and the auxiliary circle onto the screen, so it draws them whole, into
// the underlay as well.
void WipeConstruction(bool firstWipe) {
  if (firstWipe) {
    DrawPlacedConstruction(kBlack);
    BeginUnderlay();
    RedrawFigures();
    EndUnderlay();
    return;
  }
  RestoreUnderPlacedConstruction();
  SetColor(kGreen);  // the colour that redrawing the figures leaves
}
