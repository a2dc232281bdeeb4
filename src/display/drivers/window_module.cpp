#include "display/drivers/bootstrap.h"

#include <cstdio>
#include <string>

#include "common/module_loader.h"

// The window driver is a module loaded only to open a window, so a headless
// run never loads SDL and the libraries behind it.
namespace {

constexpr char kModuleName[] = "ellipse-envelope-window.so";

using CreateFunction = GraphicsDriver* (*)(const DriverSettings&);

std::unique_ptr<GraphicsDriver> Create(const DriverSettings& settings) {
  std::string error;
  auto create = reinterpret_cast<CreateFunction>(LoadCheckedModule(kModuleName, "EllipseCreateWindowDriver", error));
  if (!create) {
    std::fprintf(stderr, "ellipse-envelope: cannot load the window driver: %s\n", error.c_str());
    return nullptr;
  }
  return std::unique_ptr<GraphicsDriver>(create(settings));
}

}  // namespace

// A module that cannot be loaded is reported at Create.
const DriverBootstrap kWindowModuleBootstrap = {"sdl", Create};
