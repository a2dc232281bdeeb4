#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "common/process.h"
#include "control/control.h"
#include "display/console.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

std::optional<std::pair<Extended, Extended>> givenFocus;  // (x, y)

// A window gives the text screen back set anew (colours reset, cleared).
void CloseSurface() {
  bool hidden = SurfaceHidesTextScreen();
  CloseGraph();
  if (hidden) RestoreTextScreen(true);
}

}  // namespace

void UseFocus(Extended x, Extended y) { givenFocus = std::pair(x, y); }

int RunProgram() {
  ProgramState& s = state;
  s.f1x = s.f1y = s.f2y = 0.0L;

  if (givenFocus) {
    s.f2x = givenFocus->first;
    s.f2y = givenFocus->second;
  } else {
    TextBackground(kBlue);
    TextColor(kLightCyan);
    ClrScr();
    WriteLine("Enter the abscissa of the focus (from -0.999 to +0.999)");
    s.f2x = ReadReal();
    // |c| >= 1: F2 on or outside the director circle, no ellipse; refused before anything is drawn.
    if (Abs(s.f2x) >= 1.0L) {
      RestoreTextScreen(false);
      std::fprintf(stderr,
                   "ellipse-envelope: the focus must lie strictly between -1 and +1 "
                   "(inside the director circle)\n");
      EndProcess(kRefusedEntryStatus);
    }
  }

  int16_t graphDriver = 0, graphMode = 0;
  InitGraph(graphDriver, graphMode, "c:/tp/bgi");

  DrawStaticScene();
  Animate();

  if (std::string error; !RecordFinalPicture(error)) {
    CloseSurface();
    RestoreTextScreen(false);
    std::fprintf(stderr, "ellipse-envelope: %s\n", error.c_str());
    EndProcess(kExportFailedStatus);
  }
  // The key that ended the animation is still waiting and is read first: it
  // only counts as Esc. After it the final picture's commands (S, F1, and I
  // while exploring) are given, until Esc.
  Event lastKey = ReadKeyEvent();
  while (lastKey.character != kEsc) {
    lastKey = ReadKeyEvent();
    RunCommand(lastKey, Part::kFinal);
  }

  ClearDevice();
  CloseSurface();
  return 0;
}
