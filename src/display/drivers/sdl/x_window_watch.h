// Another X client may destroy the window, or cut the program's connection
// (xkill). Xlib's default handlers would then end the process, status 1, at
// the first request about the window that fails or at the connection's
// loss; here the window's loss is noted, and the driver reports it as a
// close. An error saying that another window is gone is let be; other X
// errors keep the default handling. Nothing happens on other window systems.
#pragma once

#include <SDL.h>

// Starts watching the window: its DestroyNotify and the errors about it.
void WatchXWindow(SDL_Window* window);
// An SDL_SYSWMEVENT, looked at for the window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// The window is gone; with it, perhaps, the whole connection.
bool XWindowGone();
// The same, after asking the server whether it is still there: before the
// window is taken down, since SDL waits there for the server's answers (and
// for ever, once the server is gone).
bool XConnectionLostNow();
