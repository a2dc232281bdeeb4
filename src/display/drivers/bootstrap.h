// The drivers this build has, a table of name and constructor; whether a
// display answers is found out when the driver opens.
#pragma once

#include <memory>
#include <string>

#include "display/drivers/driver.h"

struct DriverSettings {
  int scale = 0;             // window scale; 0: the largest that fits
  bool fullscreen = false;   // the window opens on the whole screen
  bool fit = false;          // the picture fills the window, scaled smoothly
};

struct DriverBootstrap {
  const char* name;
  std::unique_ptr<GraphicsDriver> (*create)(const DriverSettings& settings);
};

// The table, ending with an entry whose name is null.
extern const DriverBootstrap kDriverBootstraps[];
// Its entries, each defined where its driver is built.
extern const DriverBootstrap kSdlDriverBootstrap;     // the window
extern const DriverBootstrap kWindowModuleBootstrap;  // the window, loaded from its module
extern const DriverBootstrap kWebDriverBootstrap;
extern const DriverBootstrap kMemoryDriverBootstrap;

// The named driver, or null when there is none or it cannot be used here.
std::unique_ptr<GraphicsDriver> CreateDriver(const std::string& name,
                                             const DriverSettings& settings);
