// Lines drawn over the held figure layer, each with the bytes it covered.
// Putting the layer back along such a line then reads those few bytes, at
// hand in the cache, instead of the layer's own, spread over a third of a
// megabyte: the frame loop's wipe spends most of its time on those reads.
//
// A kept byte stands for the layer's only where the picture showed the
// layer when the line was drawn. It does everywhere but for a few pixels
// drawn outside the layer (a focus's dot, say), the strays, which are
// therefore known: a line drawn across one that changes is put back from
// the layer instead. A kept byte in the line's own colour may be another
// line's of the frame, or the layer's: the layer is read for those.
// Whatever else draws on the picture makes the strays unknown until they
// are looked for again. The result is always the plain restore's.
#pragma once

#include <cstdint>

#include "display/graphics.h"

// The layer was made anew, given up, or the screen cleared.
void ForgetKeptLines();
// The picture changed by something other than kept lines and restores.
void NoteOtherDrawing();
// The kept lines over the base the picture stands on, for those who show it.
StandingLines StandingKeptLines();
// PlotLine over the held `layer`, keeping what it covers where it can.
void DrawLineKeeping(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2,
                     uint8_t colour);
// RestoreLine from `layer`, from the kept bytes when the line was kept.
void RestoreFromLayer(Raster& raster, const Raster& layer, int x1, int y1, int x2, int y2);
