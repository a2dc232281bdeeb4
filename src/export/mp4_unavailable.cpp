// The MP4 export where FFmpeg is not built (Windows): the command line
// refuses it first (kMp4Unavailable), so no recorder is ever made.
#include "export/mp4_export.h"

std::unique_ptr<SurfaceRecorder> MakeMp4Recorder(const std::string&, int) { return nullptr; }
