// The recorders that watch the surface for file export, as the drawing
// operations tell them what happens (the public half is in graphics.h).
#pragma once

#include "display/graphics.h"

bool Recording();  // a recorder is watching
bool RecordingChanges();  // ... one that takes the frames' changes
void TellRecorders(const Figure& figure);
void RecordFrame(const Raster& raster, const FrameChanges& changes, double milliseconds);
// What changed since the last frame (graphics.cpp keeps the frame before).
const FrameChanges& FrameChangesNow();
