// MakeMp4Recorder for the program: the MP4 encoder lives in a module beside
// it, loaded only when an MP4 is asked for. FFmpeg's libraries and the
// hundred more they bring are then never loaded by any other run, which
// starts several times faster and smaller without them.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <utility>

#include "export/mp4_export.h"

namespace {

constexpr char kModuleName[] = "ellipse-envelope-mp4.so";

// The module is looked for only where the program itself lies, found
// through the kernel's link to it, as the window driver's module is:
// installed, in the program's private library folder; in the build tree,
// beside the program.
std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

using CreateFunction = SurfaceRecorder* (*)(const std::string&, int);

CreateFunction LoadModule(std::string& error) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    error = "cannot find the program's folder";
    return nullptr;
  }
  void* module = nullptr;
  for (const std::string& place :
       {folder + ELLIPSE_MP4_MODULE_FROM_BIN "/" + kModuleName, folder + kModuleName}) {
    if (access(place.c_str(), F_OK) != 0) continue;
    module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept until the process ends
    if (!module) {
      const char* why = dlerror();
      error = why ? why : "cannot be loaded";
      return nullptr;
    }
    break;
  }
  if (!module) {
    error = std::string(kModuleName) + " is not installed beside the program";
    return nullptr;
  }
  auto create = reinterpret_cast<CreateFunction>(dlsym(module, "EllipseCreateMp4Recorder"));
  if (!create) error = dlerror();
  return create;
}

// Without its module the export cannot be written: the run goes on, and
// its end says why, as for any export that fails.
class UnloadedRecorder : public SurfaceRecorder {
 public:
  UnloadedRecorder(std::string path, std::string why) : path_(std::move(path)), why_(std::move(why)) {}
  void OnDelay(const Raster&, double) override {}
  bool OnFinal(const Raster&, std::string& error) override {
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
  CreateFunction create = LoadModule(error);
  if (!create) return std::make_unique<UnloadedRecorder>(path, error);
  return std::unique_ptr<SurfaceRecorder>(create(path, scale));
}
