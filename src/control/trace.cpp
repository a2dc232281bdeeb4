// The trace: the chord (or, outside the circle, the bisector across the
// screen) of every frame laid into the surface's underlay
// just before its frame wipes it, so the wipe puts it back in dark grey
// instead of the background, and a later construction's wipe puts it back
// again where it crosses. The far-point lines are not laid down and vanish
// as always.
#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

void UseTrace(bool on) {
  modes.tracing = on;
  if (!on) ClearUnderlay();
}

bool Tracing() { return modes.tracing; }

void TraceChord(const ConstructionEnds& ends) {
  if (!modes.tracing || ends.lines == 0) return;
  UnderlayLine(ends.x[0], ends.y[0], ends.x[1], ends.y[1], kDarkGray);
}
