// Another X client may destroy the window (xkill, a session's end). Xlib's
// default error handler would then end the process, status 1, at the first
// request about the window that fails; here the window's loss is noted,
// and the driver reports it as a close. Other X errors keep the default
// handling. Nothing happens on other window systems.
#pragma once

#include <SDL.h>

// Starts watching the window: its DestroyNotify and the errors about it.
void WatchXWindow(SDL_Window* window);
// An SDL_SYSWMEVENT, looked at for the window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// The window is gone.
bool XWindowGone();
