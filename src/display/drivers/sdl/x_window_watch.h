// Another X client may destroy the window or cut the connection (xkill), where
// Xlib's handlers would end the process: the driver reports a close instead.
#pragma once

#include <SDL.h>

// Starts watching the window: its DestroyNotify and the errors about it.
void WatchXWindow(SDL_Window* window);
// An SDL_SYSWMEVENT, looked at for the window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// The window is gone; with it, perhaps, the whole connection.
bool XWindowGone();
// Asks the server, before the window is taken down: SDL would wait for ever on one gone.
bool XConnectionLostNow();
