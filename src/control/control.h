// Run control: the program's whole life (RunProgram) and the animation with
// its final picture (Animate).
#pragma once

#include "common/exit_status.h"
#include <string>

#include "display/graphics.h"
#include "geometry/geometry.h"

// Asks for the abscissa, opens the surface, draws the static scene, runs
// the animation, waits for Esc and closes the surface. Returns the exit
// status (0); every other end leaves through the process's own stops.
int RunProgram();

// The graphics phase's start: the blue screen, the director circle, the two
// foci, and the animation's start values (angle, step, the ellipse's centre).
// Needs the surface open and f1x, f1y, f2x, f2y set.
void DrawStaticScene();

// Sweeps P round the director circle until a key is waiting, then draws the
// final picture and returns.
void Animate();

// The construction for angle t placed and drawn in `colour` (colour 0
// wipes it); the current colour stays `colour`.
void DrawConstruction(StoredReal t, int colour);
// The three lines of a placed construction in `colour`.
void DrawConstructionLines(const ConstructionEnds& ends, int colour);

// One frame's steps after the wipe: the ellipse, the director circle and
// the auxiliary circle drawn again where the wipe crossed them; then the
// angle stepped, back to exactly 0 once it passes 20 pi (ten turns).
void RedrawFigures();
void AdvanceAngle();
// Beyond the demonstration, chosen before RunProgram. Tracing: each chord,
// when its frame wipes it, stays behind in dark grey, so the envelope
// emerges as the edge of the grey region. Exploring: keys and the pointer
// move the focus, pause and step the animation, change its pace and turn
// the trace on and off while it runs (explore.cpp tells which).
void UseTrace(bool on);
bool Tracing();
void UseExplore(bool on);
// The save key (S, in the final picture and while exploring): the picture
// written by `save` to ellipse-envelope-YYYYMMDD-HHMMSS.png in the current
// folder, and where it went (or why not) said in the title and on standard
// error; the run goes on either way. Without a saver S is any other key.
using PictureSaver = bool (*)(const Raster& raster, const std::string& path, std::string& error);
void UsePictureSaver(PictureSaver save);
bool SavePicture();  // false when there is no saver
// Exploring, c shown beside the picture; called by the static scene.
void ShowFocusStatus();

// The frame loop's hooks for those; each does what the demonstration does
// when neither is chosen. After the pause: HoldFrame keeps the frame shown
// while the explorer has paused, TraceChord lays the chord shown into the
// trace. After the angle step: AnimationStops says whether a key ends the
// loop (exploring, one other than the explorer's keys, left waiting).
void HoldFrame();
void TraceChord(const ConstructionEnds& ends);
bool AnimationStops();
