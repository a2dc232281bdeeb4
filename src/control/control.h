// Run control: the program's whole life (RunProgram) and the animation with
// its final picture (Animate).
#pragma once

#include "display/graphics.h"  // kExportFailedStatus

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

// One frame's steps after the wipe: the ellipse, the director circle and
// the auxiliary circle drawn again where the wipe crossed them; then the
// angle stepped, back to exactly 0 once it passes 20 pi (ten turns).
void RedrawFigures();
void AdvanceAngle();

// A frame's wipe of the construction placed for it, with the figures'
// pixels put back where it crossed them: by RedrawFigures on the first
// frame of a run (`firstWipe`), from the surface's figure layer after that.
// The picture is the same as the colour-0 construction and RedrawFigures.
void WipeConstruction(bool firstWipe);
// Beyond the demonstration, chosen before RunProgram. Tracing: each chord,
// when its frame wipes it, stays behind in dark grey, so the envelope
// emerges as the edge of the grey region. Exploring: keys and the pointer
// move the focus, pause and step the animation, change its pace and turn
// the trace on and off while it runs (explore.cpp tells which).
void UseTrace(bool on);
bool Tracing();
void UseExplore(bool on);
// Exploring, c shown beside the picture; called by the static scene.
void ShowFocusStatus();

// The frame loop's hooks for those; each does what the demonstration does
// when neither is chosen. After the pause: HoldFrame keeps the frame shown
// while the explorer has paused, TraceChord lays the chord shown into the
// trace. After the angle step: AnimationStops says whether a key ends the
// loop (exploring, one other than the explorer's keys, left waiting).
void HoldFrame();
void TraceChord();
bool AnimationStops();

// The entry refused before the surface opens: |c| >= 1 breaks the geometry.
constexpr int kRefusedEntryStatus = 2;
