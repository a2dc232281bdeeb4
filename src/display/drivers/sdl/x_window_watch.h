// Another X client may destroy the window or cut the connection (xkill), where
// Xlib's default handlers end the process: here the loss is noted and the
// driver reports a close. Other X errors keep the default handling.
#pragma once

#include <SDL.h>

// Starts watching the window: its DestroyNotify and the errors about it.
void WatchXWindow(SDL_Window* window);
// An SDL_SYSWMEVENT, looked at for the window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// The window is gone; with it, perhaps, the whole connection.
bool XWindowGone();
// The same after asking the server, before the window is taken down: SDL
// waits there for answers, for ever once the server is gone.
bool XConnectionLostNow();
