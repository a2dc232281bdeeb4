// The window driver as a module of its own, loaded by the program only
// when a window is asked for (drivers/window_module.cpp): SDL and the
// libraries it brings are then never loaded by a headless run.
#include "display/drivers/sdl/sdl_driver.h"

extern "C" [[gnu::visibility("default")]] GraphicsDriver* EllipseCreateWindowDriver(
    const DriverSettings& settings) {
  return kSdlDriverBootstrap.create(settings).release();
}
