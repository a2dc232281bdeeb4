// The wiring of a run: the driver picked from the table, the recorders that
// watch the surface, the console's delay length.
#include <cstdio>

#include "app/options.h"
#include "control/control.h"
#include "display/console.h"
#include "display/drivers/bootstrap.h"
#include "display/graphics.h"
#include "geometry/geometry.h"
#include "export/gif_export.h"
#include "export/mp4_export.h"
#include "export/png_export.h"
#include "export/svg_export.h"
#include "export/webp_export.h"

namespace {

constexpr int kHeadlessFrames = 628;  // one turn of P
constexpr int kWindowPauseMs = 10;    // a turn in about six seconds

}  // namespace

void SetUpRun(const Options& options) {
  DriverSettings settings;
  settings.scale = options.scale;
  settings.fullscreen = options.fullscreen;
  settings.fit = options.fit;
  settings.keyAfterFrames = options.frames;  // the window's too, so that its runs can be scripted
  if (options.headless) {
    if (settings.keyAfterFrames == 0) settings.keyAfterFrames = kHeadlessFrames;
    UseGraphicsDriver(CreateDriver("memory", settings));
    SetDelayLength(options.pauseMs > 0 ? options.pauseMs : 0);
  } else {
    UseGraphicsDriver(CreateDriver("sdl", settings));
    SetDelayLength(options.pauseMs >= 0 ? options.pauseMs : kWindowPauseMs);
  }
  if (options.focusGiven) UseFocus(options.focusX, options.focusY);
  UseDirectorLine(options.directorLine);
  UseExplore(options.explore);
  UseTrace(options.trace);
  UsePictureSaver(WriteNewPng);
  const int scale = options.exportScale > 0 ? options.exportScale : 1;
  const std::string path(options.exportPath);
  if (EndsWith(path, ".gif"))
    AddSurfaceRecorder(MakeGifRecorder(path, scale));
  else if (EndsWith(path, ".webp"))
    AddSurfaceRecorder(MakeWebpRecorder(path, scale));
  else if (EndsWith(path, ".mp4"))
    AddSurfaceRecorder(MakeMp4Recorder(path,
                                       options.exportScale > 0 ? options.exportScale : kMp4DefaultScale));
  else if (EndsWith(path, ".svg"))
    AddSurfaceRecorder(MakeSvgRecorder(path));
  else if (!path.empty())
    AddSurfaceRecorder(MakePngRecorder(path, scale));
}
