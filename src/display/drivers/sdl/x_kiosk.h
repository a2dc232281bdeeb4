// Without a window manager (a kiosk) nothing grants full screen and SDL waits
// for it in vain: the window itself is moved and sized to cover the screen.
#pragma once

#include <SDL.h>

// On X, whether a client redirects the root window's changes; elsewhere true.
bool WindowManagerRuns();
void PlaceUnmanagedWindow(SDL_Window* window, const SDL_Rect& place);
