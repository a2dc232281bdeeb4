// The real window, through SDL2: the picture at a whole scale, keys from
// the window's events.
#pragma once

#include "display/drivers/bootstrap.h"

extern const DriverBootstrap kSdlDriverBootstrap;
