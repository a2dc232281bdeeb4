// The program on a web page: one run per instance of the module. The page
// starts an instance, which asks for the focus and runs as the program
// does; when it ends (Esc, a refused entry, a run-time stop) the page shows
// what it wrote and starts a fresh instance for the next focus.
#include <sys/stat.h>

#include "app/web_exports.h"
#include "control/control.h"
#include "display/console.h"
#include "display/drivers/bootstrap.h"
#include "display/drivers/web/web_page.h"
#include "display/graphics.h"

namespace {

constexpr int kPageDefaultPauseMs = 10;  // as in a window: a turn in about six seconds
// The frames the page's GIF and WebP take at most, which bounds the memory
// a long run holds.
constexpr int kPageMostRecordedFrames = 30000;

}  // namespace

int main() {
  // The module starts with every permission masked, which would make the
  // exports' files unreadable: the usual mask instead.
  umask(022);
  int pauseMs = PageQueryInt("pause", kPageDefaultPauseMs);
  int frames = PageQueryInt("frames", 0);
  DriverSettings settings;
  settings.keyAfterFrames = frames > 0 ? frames : 0;
  UseGraphicsDriver(CreateDriver("web", settings));
  SetDelayLength(pauseMs >= 0 ? pauseMs : kPageDefaultPauseMs);
  UseExplore(PageQueryInt("explore", 0) == 1);
  UseTrace(PageQueryInt("trace", 0) == 1);
  // ?recordframes (for the browser test) can only lower the bound.
  const int mostFrames = PageQueryInt("recordframes", kPageMostRecordedFrames);
  UsePageExports(mostFrames >= 1 && mostFrames <= kPageMostRecordedFrames ? mostFrames
                                                                          : kPageMostRecordedFrames);
  return RunProgram();
}
