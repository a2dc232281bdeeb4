// Run control: the program's whole life (RunProgram) and the animation with
// its final picture (Animate), plus the command line that sets a run up.
#pragma once

#include <string>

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

// The entry refused before the surface opens: |c| >= 1 breaks the geometry.
constexpr int kRefusedEntryStatus = 2;
// Bad command line.
constexpr int kUsageStatus = 2;
// An export that could not be written.
constexpr int kExportFailedStatus = 4;

struct Options {
  bool headless = false;
  int frames = 0;      // 0: not given
  int pauseMs = -1;    // wall-clock length of the 5000-unit pause; -1: default
  int scale = 0;       // window scale; 0: the largest that fits
  std::string exportPath;
};

// Parses the command line. On --help or --version it prints and sets
// `exitNow` (status 0); on a bad option it prints the usage on standard
// error and sets `exitNow` with kUsageStatus.
Options ParseOptions(int argc, char** argv, bool& exitNow, int& status);

// Installs the backend and the recorders that the options ask for.
// False (message written) when that fails.
bool SetUpRun(const Options& options);
