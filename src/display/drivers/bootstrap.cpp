/*
 * Builds the driver table from the build's switches and creates a driver by looking its name up
 * there.
 */
#include "display/drivers/bootstrap.h"

const DriverBootstrap kDriverBootstraps[] = {
#if ELLIPSE_DRIVER_SDL_MODULE
    kWindowModuleBootstrap,
#elif ELLIPSE_DRIVER_SDL
    kSdlDriverBootstrap,
#endif
#if ELLIPSE_DRIVER_WEB
    kWebDriverBootstrap,
#endif
    kMemoryDriverBootstrap,
    {nullptr, nullptr},
};

std::unique_ptr<GraphicsDriver> CreateDriver(const std::string& name,
                                             const DriverSettings& settings) {
  // The walk stops at the null name, so new entries must go before it.
  for (const DriverBootstrap* entry = kDriverBootstraps; entry->name; ++entry)
    if (name == entry->name) return entry->create(settings);
  return nullptr;
}
