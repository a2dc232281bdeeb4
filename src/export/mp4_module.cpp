// The MP4 encoder is a module loaded only for an MP4, so no other run loads FFmpeg.
#include <string>
#include <utility>

#include "common/module_loader.h"
#include "export/file_recorder.h"
#include "export/mp4_export.h"

namespace {

constexpr char kModuleName[] = "ellipse-envelope-mp4.so";

using CreateFunction = SurfaceRecorder* (*)(const std::string&, int);

// Without its module the run goes on and its end says why, as for any failed export.
class UnloadedRecorder : public FileRecorder {
 public:
  UnloadedRecorder(std::string path, const std::string& why) : FileRecorder(std::move(path)) {
    Fail("cannot load the video encoder: " + why);
  }
  bool OnFinal(const Raster&, const FrameChanges&, std::string& error) override {
    return Commit(error);
  }
};

}  // namespace

std::unique_ptr<SurfaceRecorder> MakeMp4Recorder(const std::string& path, int scale) {
  std::string error;
  // Taken from where the window driver's module is (common/module_loader.h).
  auto create = reinterpret_cast<CreateFunction>(
      LoadCheckedModule(kModuleName, "EllipseCreateMp4Recorder", error));
  if (!create) return std::make_unique<UnloadedRecorder>(path, error);
  return std::unique_ptr<SurfaceRecorder>(create(path, scale));
}
