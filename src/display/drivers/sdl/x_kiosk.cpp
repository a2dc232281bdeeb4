/*
 * Tells whether a window manager controls the X display, and places a window by direct request to
 * the X server. Under other video drivers the check answers true and SDL does the placing.
 */
#include "display/drivers/sdl/window_place.h"

#include <SDL_syswm.h>

#include <cstring>

bool WindowManagerRuns() {
#ifdef SDL_VIDEO_DRIVER_X11
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return true;
  // A connection of its own: the answer is needed before the window is made.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return true;
  XWindowAttributes root;
  // The mask combines all clients' selections, so this separate connection sees a window
  // manager's. A failed query counts as managed.
  const bool managed = !XGetWindowAttributes(display, DefaultRootWindow(display), &root) ||
                       (root.all_event_masks & SubstructureRedirectMask);
  XCloseDisplay(display);
  return managed;
#else
  return true;
#endif
}

void PlaceUnmanagedWindow(SDL_Window* window, const SDL_Rect& place) {
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, place.x, place.y,
                      static_cast<unsigned>(place.w), static_cast<unsigned>(place.h));
    // Xlib buffers requests; unflushed, the move could sit there until later traffic.
    XFlush(info.info.x11.display);
    return;
  }
#endif
  SDL_SetWindowPosition(window, place.x, place.y);
  SDL_SetWindowSize(window, place.w, place.h);
}
