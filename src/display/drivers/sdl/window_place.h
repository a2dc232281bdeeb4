// Where and on what the window opens.
#pragma once

#include <SDL.h>

// The displays a window can open on, for SDL's video driver hint.
const char* WindowDrivers();
// The largest whole factor at which the window fits the usable screen (1
// when it is unknown or smaller than the picture).
int FittingScale(const SDL_Rect* usable);
// Centred on the usable screen, but with the top-left corner kept on it
// (and so the title bar in reach) when the window is the larger.
int WindowPosition(const SDL_Rect* usable, bool vertical, int size);
