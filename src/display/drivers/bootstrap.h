// The drivers this build has, by name, as a table: each entry a name, an
// availability test and a constructor. The caller asks the table by name.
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
  bool (*available)();
  std::unique_ptr<GraphicsDriver> (*create)(const DriverSettings& settings);
};

// The table, ending with an entry whose name is null.
extern const DriverBootstrap kDriverBootstraps[];

// The named driver, or null when this build has none by that name or it
// cannot be used here.
std::unique_ptr<GraphicsDriver> CreateDriver(const std::string& name,
                                             const DriverSettings& settings);
