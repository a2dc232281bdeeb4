// The wiring of a run: the driver, the recorders, the console's delay.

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

constexpr int kHeadlessFrames = 628;  // one turn of P
constexpr int kWindowPauseMs = 10;    // a turn in about six seconds

void SetUpRun(const Options& options) {
  const DriverSettings settings{options.scale, options.fullscreen, options.fit};
  // --frames: Enter after that many frames, in the window too (so that its
  // runs can be scripted). No mode takes Enter for its own (exploring takes
  // Space), so it freezes the animation in every mode.
  const int frames = options.frames > 0 || !options.headless ? options.frames : kHeadlessFrames;
  if (frames > 0) ScriptKey(frames, kEnter);
  UseGraphicsDriver(CreateDriver(options.headless ? "memory" : "sdl", settings));
  const int defaultPauseMs = options.headless ? 0 : kWindowPauseMs;
  SetDelayLength(options.pauseMs >= 0 ? options.pauseMs : defaultPauseMs);
  if (options.focusGiven) UseFocus(options.focusX, options.focusY);
  UseDirectorLine(options.directorLine);
  UseExplore(options.explore);
  UseTrace(options.trace);
  UsePaperPalette(options.paper);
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
