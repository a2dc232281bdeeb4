// The program on a web page: one run per module instance; when it ends the
// page shows what it wrote and starts a fresh one for the next focus.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/focus_option.h"
#include "app/web_exports.h"
#include "control/control.h"
#include "display/console.h"
#include "display/drivers/bootstrap.h"
#include "display/drivers/web/canvas_image.h"
#include "display/drivers/web/web_page.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr int kPageDefaultPauseMs = 10;  // as in a window: a turn in about six seconds
// The frames the page's GIF and WebP take at most: a long run's memory bound.
constexpr int kPageMostRecordedFrames = 30000;

// The save key's picture, downloaded by the page under the program's name.
bool SaveOnPage(const Raster& raster, const std::string& stem, NameFor nameFor, std::string& saved,
                std::string&) {
  saved = nameFor(stem, 1);  // the browser itself renames a download whose name is taken
  CanvasImage image;
  image.Update(raster, {}, PixelBox());  // a new image takes the whole picture
  PageSavePng(saved.c_str(), image.Rgba());
  return true;
}

// ?focus=X,Y as --focus: no prompt; refused, the page names it and asks.
void UseQueryFocus() {
  std::string text;
  if (!PageQueryText("focus", text)) return;
  Extended x = 0, y = 0;
  if (ParseFocus(text.c_str(), x, y))
    UseFocus(x, y);
  else
    PageRefuseSetting("focus", kFocusNeeds);
}

// ?director=line as --director line.
void UseQueryDirector() {
  std::string text;
  if (!PageQueryText("director", text)) return;
  if (text == "line" || text == "circle")
    UseDirectorLine(text == "line");
  else
    PageRefuseSetting("director", "circle or line");
}

}  // namespace

// What the picture shows, asked for by the page whenever it names it anew.
extern "C" EMSCRIPTEN_KEEPALIVE void ellipse_picture_state() {
  PageShowPicture(state.f2x.Value(), state.f2y.Value(), static_cast<int>(FocusConic()),
                  modes.exploring, modes.tracing, modes.proof, DirectorLine());
}

int main() {
  // The module starts with every permission masked, which would make the
  // exports' files unreadable: the usual mask instead.
  umask(022);
  int pauseMs = PageQueryInt("pause", kPageDefaultPauseMs);
  int frames = PageQueryInt("frames", 0);
  PageUseScanCodes();
  if (frames > 0) ScriptKey(frames, kEnter);  // as --frames does
  UseGraphicsDriver(CreateDriver("web", DriverSettings()));
  SetDelayLength(pauseMs >= 0 ? pauseMs : kPageDefaultPauseMs);
  UseQueryFocus();
  UseQueryDirector();
  UseExplore(PageQueryInt("explore", 0) == 1);
  UseTrace(PageQueryInt("trace", 0) == 1);
  UsePaperPalette(PageQueryInt("paper", 0) == 1);
  UsePictureSaver(SaveOnPage);
  // ?recordframes (for the browser test) can only lower the bound.
  const int mostFrames = PageQueryInt("recordframes", kPageMostRecordedFrames);
  UsePageExports(mostFrames >= 1 && mostFrames <= kPageMostRecordedFrames ? mostFrames
                                                                          : kPageMostRecordedFrames);
  const int status = RunProgram();
  // The program may have last been woken by a display refresh (a promise),
  // whose end the runtime never looks at: an Esc during the animation would
  // leave the run unended. Woken by a timer, the end is seen and reported.
  emscripten_sleep(0);
  std::exit(status);
}
