// Where and on what the window opens, and how it is watched on X.
#pragma once

#include <SDL.h>

// The displays a window can open on, for SDL's video driver hint.
const char* WindowDrivers();
// The window at `scale` (0, or more than fits: the largest whole factor that
// fits the usable screen), centred, its top-left corner (and title bar) kept
// on a smaller screen.
SDL_Rect WindowedPlace(int scale);

// Without a window manager (a kiosk) nothing grants full screen and SDL waits
// for it in vain: the window itself covers the screen (x_kiosk.cpp).
// On X, whether a client redirects the root window's changes; elsewhere true.
bool WindowManagerRuns();
void PlaceUnmanagedWindow(SDL_Window* window, const SDL_Rect& place);

// Another X client may destroy the window or cut the connection (xkill), where
// Xlib's handlers would end the process: the driver reports a close instead
// (x_window_watch.cpp). Starts watching: its DestroyNotify and the errors about it.
void WatchXWindow(SDL_Window* window);
// An SDL_SYSWMEVENT, looked at for the window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// The window is gone; with it, perhaps, the whole connection.
bool XWindowGone();
// Asks the server, before the window is taken down: SDL would wait for ever on one gone.
bool XConnectionLostNow();
