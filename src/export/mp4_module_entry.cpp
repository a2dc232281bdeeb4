// The MP4 encoder as a module loaded only for an MP4 (export/mp4_module.cpp), taking
// the atomic file and the palette from the program (export/mp4_host_symbols.list).
#include "export/mp4_export.h"

extern "C" [[gnu::visibility("default")]] SurfaceRecorder* EllipseCreateMp4Recorder(
    const std::string& path, int scale) {
  return MakeMp4Recorder(path, scale).release();
}
