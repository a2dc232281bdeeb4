// Another X client may destroy the window, or cut the program's connection
// (xkill). Xlib's default handlers would then end the process, status 1, at
// the first request about the window that fails or at the connection's
// loss; here the window's loss is noted, and the driver reports it as a
// close. Other X errors keep the default handling. Nothing happens on
// other window systems.
//
// The connection is also what an animation frame sleeps on: SDL looks at
// the display several times over in each pump of its events, which is
// most of what an idle frame costs; a glance at the connection is one
// system call.
#pragma once

#include <SDL.h>

#include <chrono>

// Starts watching the window: its DestroyNotify and the errors about it.
void WatchXWindow(SDL_Window* window);
// An SDL_SYSWMEVENT, looked at for the window's destruction.
void NoteWindowSystemEvent(const SDL_Event& event);
// A resource made on the window (a picture), which the server frees with
// it: an error about it, too, means the window is gone.
void WatchXResource(unsigned long id);
// The window is gone; with it, perhaps, the whole connection.
bool XWindowGone();
bool XConnectionLost();
// The same, after asking the server whether it is still there: before the
// window is taken down, since SDL waits there for the server's answers (and
// for ever, once the server is gone).
bool XConnectionLostNow();
// Whether the display may have something for the program: an event read
// already or bytes waiting on the connection. Always true where the
// window is not on X, as nothing is known there. The connection is read
// only when it may hold something: not after a sleep on it that ended
// quietly, until someone else used it (NoteXConnectionUsed).
bool XInputMayWait();
// SDL (its event pump, its presents, which wait for the server) may have
// read the connection, and left events where Xlib's queue does not count
// them yet.
void NoteXConnectionUsed();
// Sends the requests made so far, without waiting for the server.
void FlushXConnection();
// Sleeps until the connection has bytes to read, a signal comes or
// `timeout` passes; false at once where the window is not on X.
bool WaitOnXConnection(std::chrono::nanoseconds timeout);
