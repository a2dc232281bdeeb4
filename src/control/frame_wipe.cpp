#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

// The wipe draws the construction in colour 0 and then the ellipse and the
// two circles again, which puts back every figure pixel it crossed. From the
// second frame on every figure pixel already shows its figure's colour, so
// the same picture comes from the wipe alone with the crossed pixels taken
// from the surface's figure layer: a few hundred pixels a frame instead of
// the figures' thousands. The first wipe is the one that brings the ellipse
// and the auxiliary circle onto the screen, so it draws them whole, into
// the layer as well; so does a wipe after the screen was drawn anew (the
// explorer's new focus), and every wipe while the trace is laid down, as
// the colour-0 construction then puts back the trace's grey.
void WipeConstruction(bool firstWipe) {
  if (firstWipe || Tracing() || !FigureLayerHeld()) {
    DrawPlacedConstruction(kBlack);
    BeginFigureLayer();
    RedrawFigures();
    EndFigureLayer();
    return;
  }
  RestoreUnderPlacedConstruction();
  SetColor(kGreen);  // the colour that redrawing the figures leaves
}
