// The program on a web page: one run per instance of the module. The page
// starts an instance, which asks for the focus and runs as the program
// does; when it ends (Esc, a refused entry, a run-time stop) the page shows
// what it wrote and starts a fresh instance for the next focus.
#include "control/control.h"
#include "display/console.h"
#include "display/drivers/bootstrap.h"
#include "display/drivers/web/web_page.h"
#include "display/graphics.h"

namespace {

constexpr int kPageDefaultPauseMs = 10;  // as in a window: a turn in about six seconds

}  // namespace

int main() {
  int pauseMs = PageQueryInt("pause", kPageDefaultPauseMs);
  int frames = PageQueryInt("frames", 0);
  DriverSettings settings;
  settings.keyAfterFrames = frames > 0 ? frames : 0;
  UseGraphicsDriver(CreateDriver("web", settings));
  SetDelayLength(pauseMs >= 0 ? pauseMs : kPageDefaultPauseMs);
  UseExplore(PageQueryInt("explore", 0) == 1);
  UseTrace(PageQueryInt("trace", 0) == 1);
  return RunProgram();
}
