// The real window, through SDL2.
#pragma once

#include <memory>

#include "display/graphics.h"

// `scale` 0 picks the largest whole factor that fits the screen.
std::unique_ptr<GraphicsBackend> MakeWindowBackend(int scale);
