#include "display/drivers/sdl/x_window_watch.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>

namespace {

unsigned long xWindow = 0;  // the window's X id, 0 until watched
// Resources made on the window (pictures), freed by the server with it.
unsigned long xWindowResources[4] = {};
volatile bool xWindowGone = false;
volatile bool xConnectionLost = false;
// Everything the server sent has been read and handed to Xlib's queue:
// until the connection turns readable (which the sleep on it notices) or
// someone else reads it, nothing can be waiting that Xlib's queue lacks.
bool xDrained = false;
unsigned long xFlushedBefore = 0;  // the first request not yet flushed

#ifdef SDL_VIDEO_DRIVER_X11
Display* xDisplay = nullptr;  // the window's connection, null until watched
int (*defaultXErrorHandler)(Display*, XErrorEvent*) = nullptr;

// Called by Xlib for each error, on the thread that made the request.
int OnXError(Display* display, XErrorEvent* error) {
  bool aboutWindow = xWindow != 0 && error->resourceid == xWindow;
  for (unsigned long id : xWindowResources) aboutWindow |= id != 0 && error->resourceid == id;
  if (error->error_code == BadWindow || error->error_code == BadDrawable || aboutWindow) {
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

// Kept after the resource is freed: an error about it can come later, and
// the program's ids are not handed out again.
void WatchXResource(unsigned long id) {
  static unsigned next = 0;
  xWindowResources[next++ % std::size(xWindowResources)] = id;
}

bool XWindowGone() { return xWindowGone; }
bool XConnectionLost() { return xConnectionLost; }

bool XConnectionLostNow() {
#ifdef SDL_VIDEO_DRIVER_X11
  // One round trip: a server that went away is found out here, where the
  // connection-lost handler marks it, instead of inside a wait of SDL's
  // for an event that will never come.
  if (xDisplay && !xConnectionLost) XSync(xDisplay, False);
#endif
  return xConnectionLost;
}

void NoteXConnectionUsed() { xDrained = false; }

bool XInputMayWait() {
#ifdef SDL_VIDEO_DRIVER_X11
  if (!xDisplay || xConnectionLost) return true;
  if (XEventsQueued(xDisplay, QueuedAlready) > 0) return true;
  if (xDrained) return false;
  // Reads what has come, so that nothing is left in a queue of Xlib's
  // while the connection looks quiet.
  if (XEventsQueued(xDisplay, QueuedAfterReading) > 0) return true;
  xDrained = true;
  return false;
#else
  return true;
#endif
}

void FlushXConnection() {
#ifdef SDL_VIDEO_DRIVER_X11
  if (!xDisplay || xConnectionLost) return;
  XFlush(xDisplay);  // which reads what has come as well
  xFlushedBefore = XNextRequest(xDisplay);
  xDrained = true;
#endif
}

bool WaitOnXConnection(std::chrono::nanoseconds timeout) {
#ifdef SDL_VIDEO_DRIVER_X11
  if (!xDisplay || xConnectionLost) return false;
  if (XEventsQueued(xDisplay, QueuedAlready) > 0) return true;
  // The server answers only what it was sent; a flush is needed only when
  // requests were made since the last.
  if (!xDrained || XNextRequest(xDisplay) != xFlushedBefore) {
    FlushXConnection();
    if (xConnectionLost || XEventsQueued(xDisplay, QueuedAlready) > 0) return true;
  }
  pollfd connection = {ConnectionNumber(xDisplay), POLLIN, 0};
  const auto ns = std::max<int64_t>(0, timeout.count());
  timespec wait = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  // A signal ends it early (EINTR); anything but a quiet timeout is looked
  // at before the next sleep.
  xDrained = ppoll(&connection, 1, &wait, nullptr) == 0;
  return true;
#else
  (void)timeout;
  return false;
#endif
}
