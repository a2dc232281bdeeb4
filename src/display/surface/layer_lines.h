// The figure layer's bytes along the lines a wipe puts it back on, kept
// line by line. Off the figures the layer is colour 0, and a line crosses
// them at a few pixels only; a line that comes again (the animation comes
// back to the same angles every ten turns) is put back as a colour-0 line
// with those few pixels stored after it, without reading the layer along
// it: that read, one for each pixel put back, is most of what a wipe
// costs beyond its stores. The result is always the plain restore's.
#pragma once

#include "display/graphics.h"

// The layer changed: nothing kept stands for it any more.
void ForgetLayerLines();
// RestoreLine from `layer`, from what was kept for the same ends when it was.
void RestoreAlongLayer(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2);
// How many wipes so far were put back from what was kept (for the tests).
long LayerWipesFromKept();
