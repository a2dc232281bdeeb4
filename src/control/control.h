// Run control: the program's whole life (RunProgram) and the animation with
// its final picture (Animate).
#pragma once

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
// frame of a run (`firstWipe`), from the surface's underlay after that.
// The picture is the same as the colour-0 construction and RedrawFigures.
void WipeConstruction(bool firstWipe);

// The entry refused before the surface opens: |c| >= 1 breaks the geometry.
constexpr int kRefusedEntryStatus = 2;
// An export that could not be written.
constexpr int kExportFailedStatus = 4;
