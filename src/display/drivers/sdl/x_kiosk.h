// A display without a window manager (a kiosk): nothing there grants full
// screen, and SDL, asked for it, waits for a grant that never comes and
// then lays the picture out for a screen-sized window it does not have.
// There the window itself is moved and sized to cover the screen.
#pragma once

#include <SDL.h>

// Whether something manages the windows: on X, a client that redirects the
// root window's changes to itself; on other window systems, always.
bool WindowManagerRuns();
// Moves and sizes the window at once (no window manager to ask); SDL hears
// of it as of any resize.
void PlaceUnmanagedWindow(SDL_Window* window, const SDL_Rect& place);
