#include "display/drivers/sdl/window_place.h"

#include <SDL_syswm.h>

namespace {

unsigned long xWindow = 0;  // the window's X id, 0 until watched
volatile bool xWindowGone = false;
volatile bool xConnectionLost = false;
volatile bool xWindowInDoubt = false;  // an error about it that did not say it is gone

#ifdef SDL_VIDEO_DRIVER_X11
Display* xDisplay = nullptr;  // the window's connection, null until watched
int (*defaultXErrorHandler)(Display*, XErrorEvent*) = nullptr;

// Only the window's own end closes the run: another window gone is let be,
// and another error about ours is checked with the server first.
int OnXError(Display* display, XErrorEvent* error) {
  const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (xWindow != 0 && error->resourceid == xWindow) {
    (missing ? xWindowGone : xWindowInDoubt) = true;
    return 0;
  }
  if (missing) return 0;
  return defaultXErrorHandler ? defaultXErrorHandler(display, error) : 0;
}

// The connection cut: returning leaves it dead (requests do nothing) instead
// of Xlib's ending the process; the window is reported gone.
int QuietIOError(Display*) { return 0; }
void OnConnectionLost(Display*, void*) {
  xConnectionLost = true;
  xWindowGone = true;
}
#endif

}  // namespace

void WatchXWindow([[maybe_unused]] SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  xWindow = info.info.x11.window;
  xDisplay = info.info.x11.display;
  xWindowGone = false;
  xWindowInDoubt = false;
  // SDL sets its own handlers only around single calls: this one stays.
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnXError);
  if (previous != OnXError) defaultXErrorHandler = previous;
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(info.info.x11.display, OnConnectionLost, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

void NoteWindowSystemEvent([[maybe_unused]] const SDL_Event& event) {
#ifdef SDL_VIDEO_DRIVER_X11
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify &&
      message->msg.x11.event.xdestroywindow.window == xWindow)
    xWindowGone = true;
#endif
}

bool XWindowGone() {
#ifdef SDL_VIDEO_DRIVER_X11
  // In doubt the server is asked: gone, its answer comes to OnXError.
  if (xWindowInDoubt && xDisplay && !xWindowGone) {
    xWindowInDoubt = false;
    XWindowAttributes attributes;
    XGetWindowAttributes(xDisplay, xWindow, &attributes);
  }
#endif
  return xWindowGone;
}

bool XConnectionLostNow() {
#ifdef SDL_VIDEO_DRIVER_X11
  // One round trip finds a lost server here, not inside an endless wait of SDL's.
  if (xDisplay && !xConnectionLost) XSync(xDisplay, False);
#endif
  return xConnectionLost;
}
