// The MP4 encoder is a module loaded only for an MP4, so no other run loads FFmpeg.
#include <string>
#include <utility>

#include "common/module_loader.h"
#include "export/mp4_export.h"

namespace {

constexpr char kModuleName[] = "ellipse-envelope-mp4.so";

using CreateFunction = SurfaceRecorder* (*)(const std::string&, int);

// Without its module the run goes on and its end says why, as for any failed export.
class UnloadedRecorder : public SurfaceRecorder {
 public:
  UnloadedRecorder(std::string path, std::string why) : path_(std::move(path)), why_(std::move(why)) {}
  void OnDelay(const Raster&, const FrameChanges&, double) override {}
  bool OnFinal(const Raster&, const FrameChanges&, std::string& error) override {
    error = "cannot write " + path_ + ": cannot load the video encoder: " + why_;
    return false;
  }
  std::string FileName() const override { return path_; }

 private:
  std::string path_, why_;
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
