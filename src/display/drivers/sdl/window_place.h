// Where and on what the window opens.
#pragma once

#include <SDL.h>

// The displays a window can open on, for SDL's video driver hint.
const char* WindowDrivers();
// The largest whole factor that fits the usable screen (1 when unknown or small).
int FittingScale(const SDL_Rect* usable);
// Centred, the top-left corner (and title bar) kept on a smaller screen.
int WindowPosition(const SDL_Rect* usable, bool vertical, int size);

// Without a window manager (a kiosk) nothing grants full screen and SDL waits
// for it in vain: the window itself covers the screen (x_kiosk.cpp).
// On X, whether a client redirects the root window's changes; elsewhere true.
bool WindowManagerRuns();
void PlaceUnmanagedWindow(SDL_Window* window, const SDL_Rect& place);
