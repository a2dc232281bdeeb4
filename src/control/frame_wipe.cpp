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
// explorer's new focus). While the trace is laid down every wipe is the
// colour-0 construction, which puts back the trace's grey, and the layer
// is not needed: it is made again once the trace ends, which draws the
// screen anew.
void WipeConstruction(bool firstWipe) {
  if (Tracing()) {
    DrawPlacedConstruction(kBlack);
    RedrawFigures();
    return;
  }
  if (firstWipe || !FigureLayerHeld()) {
    DrawPlacedConstruction(kBlack);
    BeginFigureLayer();
    RedrawFigures();
    EndFigureLayer();
    return;
  }
  RestoreUnderPlacedConstruction();
  SetColor(kGreen);  // the colour that redrawing the figures leaves
}
