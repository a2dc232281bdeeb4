// The window driver's module, loaded by drivers/window_module.cpp.
#include "display/drivers/bootstrap.h"

extern "C" [[gnu::visibility("default")]] GraphicsDriver* EllipseCreateWindowDriver(
    const DriverSettings& settings) {
  return kSdlDriverBootstrap.create(settings).release();
}
