// The trace: each frame's chord laid into the underlay just before the wipe,
// so every wipe puts it back in dark grey; the far-point lines vanish.
#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

void UseTrace(bool on) { modes.tracing = on; }  // a new screen clears what was laid

void TraceChord(const ConstructionEnds& ends) {
  if (!modes.tracing || ends.lines == 0) return;
  UnderlayLine(ends.x[0], ends.y[0], ends.x[1], ends.y[1], kDarkGray);
}
