// The wiring of a run: the driver picked from the table, the recorders that
// watch the surface, the console's delay length.
#include <cstdio>

#include "app/options.h"
#include "display/console.h"
#include "display/drivers/bootstrap.h"
#include "display/graphics.h"
#include "export/gif_export.h"
#include "export/png_export.h"
#include "export/webp_export.h"

namespace {

constexpr int kHeadlessFrames = 628;  // one turn of P
constexpr int kWindowPauseMs = 10;    // a turn in about six seconds
constexpr char kSpace = ' ';

}  // namespace

void SetUpRun(const Options& options) {
  DriverSettings settings;
  settings.scale = options.scale;
  if (options.headless) {
    settings.keyAfterFrames = options.frames > 0 ? options.frames : kHeadlessFrames;
    settings.scriptedKey = kSpace;
    UseGraphicsDriver(CreateDriver("memory", settings));
    SetDelayLength(options.pauseMs > 0 ? options.pauseMs : 0);
  } else {
    UseGraphicsDriver(CreateDriver("sdl", settings));
    SetDelayLength(options.pauseMs >= 0 ? options.pauseMs : kWindowPauseMs);
  }
  if (EndsWith(options.exportPath, ".gif"))
    AddSurfaceRecorder(MakeGifRecorder(options.exportPath));
  else if (EndsWith(options.exportPath, ".webp"))
    AddSurfaceRecorder(MakeWebpRecorder(options.exportPath));
  else if (!options.exportPath.empty())
    AddSurfaceRecorder(MakePngRecorder(options.exportPath));
}
