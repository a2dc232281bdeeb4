// The command line: what a run is asked to do.
#pragma once

#include <string_view>

#include "common/exit_status.h"
#include "common/extended.h"

struct Options {
  bool headless = false;
  int frames = 0;      // 0: not given
  int pauseMs = -1;    // wall-clock length of the 5000-unit pause; -1: default
  int scale = 0;       // window scale; 0: the largest that fits
  int exportScale = 0;  // each picture pixel as a K x K block in PNG, GIF, WebP, MP4; 0: default
  bool fullscreen = false;  // the window on the whole screen (F11 toggles it)
  bool fit = false;         // the picture fills the window, scaled smoothly ('=' toggles it)
  bool explore = false;  // keys and the pointer play with the animation (a window)
  bool trace = false;    // chords left behind in dark grey
  bool paper = false;    // the paper palette: white background, dark inks
  std::string_view exportPath;  // within the command line, which outlives the options
  bool focusGiven = false;  // --focus: F2 = (focusX, focusY), no prompt
  Extended focusX = 0.0L, focusY = 0.0L;
  bool directorLine = false;  // --director line: the parabola
  int endStatus = -1;  // 0 or more: the run ends at once with this status
};

// --help and --version print and end the run; a bad option prints the usage
// on standard error and ends it with kUsageStatus.
Options ParseOptions(int argc, char** argv);

// `text` ends in the lower-case `suffix` in any case, with something before it.
bool EndsWith(std::string_view text, const char* suffix);

// Installs the driver, recorders and delay the options ask for.
void SetUpRun(const Options& options);
