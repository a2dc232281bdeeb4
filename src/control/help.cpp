// The help line: the keys of the part of the run on the screen, shown over
// the picture by the driver (never drawn into it, so no export holds it).
// F1 toggles it in every mode, H too while exploring.
#include "control/control.h"
#include "display/graphics.h"

namespace {

constexpr char kDemonstrationKeys[] =
    "Any key: the final picture   Esc: the final picture, then the end   F1: hide this help";
constexpr char kExploreKeys[] =
    "Drag: F2 (paused, at the circle: P)   Arrows: F2 (Shift: tenfold)   Home: F2 back   "
    "Space: pause   . and ,: a frame on or back   + and -: pace   T: trace   C: clear the trace   "
    "Q: proof   H or F1: hide this help   other keys: the final picture";
constexpr char kFinalKeys[] = "Esc: end   F1: hide this help";

bool helpShown = false;
bool finalShown = false;  // the final picture is up

void ShowHelpLine() {
  const char* keys = finalShown ? kFinalKeys : Exploring() ? kExploreKeys : kDemonstrationKeys;
  SurfaceShowHelp(helpShown ? keys : "");
}

}  // namespace

void ToggleHelp() {
  helpShown = !helpShown;
  ShowHelpLine();
}

void ShowHelpFor(bool finalPicture) {
  finalShown = finalPicture;
  if (helpShown) ShowHelpLine();
}

void HideHelp() {
  helpShown = false;
  ShowHelpLine();
}
