// The window driver, loaded from its module when it is first asked for.
#pragma once

#include "display/drivers/bootstrap.h"

extern const DriverBootstrap kWindowModuleBootstrap;
