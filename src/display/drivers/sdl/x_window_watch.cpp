#include "display/drivers/sdl/x_window_watch.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

unsigned long xWindow = 0;  // the window's X id, 0 until watched
volatile bool xWindowGone = false;
volatile bool xConnectionLost = false;

#ifdef SDL_VIDEO_DRIVER_X11
Display* xDisplay = nullptr;  // the window's connection, null until watched
int (*defaultXErrorHandler)(Display*, XErrorEvent*) = nullptr;

// Called by Xlib for each error, on the thread that made the request.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable ||
      (xWindow != 0 && error->resourceid == xWindow)) {
    xWindowGone = true;
    return 0;
  }
  return defaultXErrorHandler ? defaultXErrorHandler(display, error) : 0;
}

// The connection itself was cut (xkill, the server gone): Xlib's default
// would end the process. Returning leaves the connection marked dead, so
// that further requests do nothing, and the window is reported gone.
int QuietIOError(Display*) { return 0; }
void OnConnectionLost(Display*, void*) {
  xConnectionLost = true;
  xWindowGone = true;
}
#endif

}  // namespace

void WatchXWindow(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  xWindow = info.info.x11.window;
  xDisplay = info.info.x11.display;
  xWindowGone = false;
  // SDL sets handlers of its own only around single calls, and puts back
  // the one it found: this one stays.
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnXError);
  if (previous != OnXError) defaultXErrorHandler = previous;
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(info.info.x11.display, OnConnectionLost, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void NoteWindowSystemEvent(const SDL_Event& event) {
#ifdef SDL_VIDEO_DRIVER_X11
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify &&
      message->msg.x11.event.xdestroywindow.window == xWindow)
    xWindowGone = true;
#else
  (void)event;
#endif
}

bool XWindowGone() { return xWindowGone; }
bool XConnectionLost() { return xConnectionLost; }

bool XInputMayWait() {
#ifdef SDL_VIDEO_DRIVER_X11
  if (!xDisplay || xConnectionLost) return true;
  // Reads what has come, so that nothing is left in a queue of Xlib's
  // while the connection looks quiet.
  return XEventsQueued(xDisplay, QueuedAfterReading) > 0;
#else
  return true;
#endif
}

bool WaitOnXConnection(std::chrono::nanoseconds timeout) {
#ifdef SDL_VIDEO_DRIVER_X11
  if (!xDisplay || xConnectionLost) return false;
  if (XEventsQueued(xDisplay, QueuedAfterReading) > 0) return true;
  XFlush(xDisplay);  // the server answers only what it was sent
  pollfd connection = {ConnectionNumber(xDisplay), POLLIN, 0};
  const auto ns = std::max<int64_t>(0, timeout.count());
  timespec wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  ppoll(&connection, 1, &wait, nullptr);  // a signal ends it early (EINTR)
  return true;
#else
  (void)timeout;
  return false;
#endif
}
