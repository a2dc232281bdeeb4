#include "display/drivers/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

// A headless run, the one that scripts make pictures with, starts several
// times faster without SDL and the libraries behind it (sound servers,
// Wayland, X extensions): the window driver lives in a module beside the
// program, loaded only to open a window.

namespace {

constexpr char kModuleName[] = "ellipse-envelope-window.so";

// The module is looked for only where the program itself lies, found
// through the kernel's link to it: never through the library path, the
// working folder or anything else that the environment could point at
// other code. Installed, it lies in the program's private library folder;
// in the build tree, beside the program.
std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

using CreateFunction = GraphicsDriver* (*)(const DriverSettings&);

CreateFunction LoadModule(std::string& error) {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    error = "cannot find the program's folder";
    return nullptr;
  }
  void* module = nullptr;
  for (const std::string& place :
       {folder + ELLIPSE_WINDOW_MODULE_FROM_BIN "/" + kModuleName, folder + kModuleName}) {
    if (access(place.c_str(), F_OK) != 0) continue;
    module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept until the process ends
    if (!module) {
      error = dlerror();
      return nullptr;
    }
    break;
  }
  if (!module) {
    error = std::string(kModuleName) + " is not installed beside the program";
    return nullptr;
  }
  auto create = reinterpret_cast<CreateFunction>(dlsym(module, "EllipseCreateWindowDriver"));
  if (!create) error = dlerror();
  return create;
}

bool Available() { return true; }  // a module that cannot be loaded is reported at Create

std::unique_ptr<GraphicsDriver> Create(const DriverSettings& settings) {
  std::string error;
  CreateFunction create = LoadModule(error);
  if (!create) {
    std::fprintf(stderr, "ellipse-envelope: cannot load the window driver: %s\n", error.c_str());
    return nullptr;
  }
  return std::unique_ptr<GraphicsDriver>(create(settings));
}

}  // namespace

const DriverBootstrap kWindowModuleBootstrap = {"sdl", Available, Create};
