/*
 * Runs a private X server for tests and looks at, or acts on, the windows that programs open
 * there. The constructor starts Xvfb, learns its display number through a pipe and connects; if
 * that fails the connection stays null and the Xlib methods return empty or false results or do
 * nothing. Queries and window requests go over that connection, while keys and mouse drags go
 * through xdotool, run with the session's environment. Requests are only flushed, so a caller has
 * to wait for their effect.
 */
#include "support/x_session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Windows come and go while they are looked at: a request about one that is
// gone just finds nothing.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Colours are 0xRRGGBB, as Grab stores them with the top byte cleared.
int WindowImage::Count(uint32_t colour) const {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

int CountMagentaish(const WindowImage& image) {
  return static_cast<int>(std::count_if(image.pixels.begin(), image.pixels.end(), [](uint32_t p) {
    // Red and blue must both be over 128 and red more than 64 above green: 0xFF55FF counts (255 -
    // 85 = 170), while white fails on the difference and pure blue on red.
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 0x80 && b > 0x80 && r - g > 0x40;
  }));
}

XSession::XSession(int width, int height, const std::string& withoutExtension) {
  int ready[2];
  if (pipe(ready) != 0) return;
  ChildSetup setup;
  setup.program = "Xvfb";
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  setup.arguments = {"-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"};
  if (!withoutExtension.empty()) setup.arguments.insert(setup.arguments.end(), {"-extension", withoutExtension});
  setup.input = ChildSetup::Input::kDevNull;
  setup.output = setup.error = ChildSetup::Output::kDevNull;
  setup.environment = NoDisplay();
  // Xvfb writes to this end by the number given after -displayfd, so the descriptor has to stay
  // open in the child under that number.
  setup.keepOpen = {ready[1]};
  server_ = std::make_unique<Child>(setup);
  // With the parent's copy closed, the pipe reports its end when Xvfb exits, instead of leaving
  // the loop to run to the deadline.
  close(ready[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  auto deadline = test_wait::Clock::now() + kDeadline;
  // The number may arrive in pieces, and only the newline shows that it is whole: "1" alone could
  // be the start of "12".
  while (number.find('\n') == std::string::npos && test_wait::Clock::now() < deadline) {
    pollfd fd = {ready[0], POLLIN, 0};
    // A short poll brings the loop back to check the deadline even when nothing is written.
    if (poll(&fd, 1, 100) != 1) continue;
    char buffer[32];
    ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got <= 0) break;  // it ended without a display
    number.append(buffer, static_cast<size_t>(got));
  }
  close(ready[0]);
  while (!number.empty() && number.back() == '\n') number.pop_back();
  if (number.empty()) return;
  display_ = ":" + number;
  // The handler holds for the whole process. Xlib's default one would end the test program at the
  // first request about a vanished window.
  XSetErrorHandler(IgnoreXError);
  connection_ = XOpenDisplay(display_.c_str());
}

// The order matters: the window manager and this connection go before the server they depend on.
XSession::~XSession() {
  windowManager_.reset();  // killed by ~Child
  if (connection_) XCloseDisplay(connection_);
  if (server_ && server_->Running()) {
    server_->Signal(SIGTERM);
    server_->Wait();  // killed by ~Child if it does not end
  }
}

bool XSession::StartWindowManager() {
  if (!connection_) return false;
  ChildSetup setup;
  setup.program = "evilwm";
  setup.arguments = {"-fn", "fixed"};  // the server's own font: no font packages needed
  setup.input = ChildSetup::Input::kDevNull;
  setup.output = setup.error = ChildSetup::Output::kDevNull;
  setup.environment = ChildEnvironment();
  windowManager_ = std::make_unique<Child>(setup);
  // Up once it names itself on the root window, as window managers do.
  Atom check = XInternAtom(connection_, "_NET_SUPPORTING_WM_CHECK", False);
  // A missing property leaves `items` at 0, and the poll goes on. The result is false if the name
  // has not appeared by the deadline.
  return WaitUntil([&] {
    Atom type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    bool named = XGetWindowProperty(connection_, DefaultRootWindow(connection_), check, 0, 1, False,
                                    AnyPropertyType, &type, &format, &items, &after,
                                    &data) == Success && items > 0;
    if (data) XFree(data);
    return named;
  });
}

XSession::Environment XSession::ChildEnvironment() const {
  Environment environment = NoDisplay();
  // Entry 0 is DISPLAY in NoDisplay's list. The pointer leads into display_, so the result must
  // not outlive the session.
  environment[0].second = display_.c_str();
  return environment;
}

XSession::Environment XSession::NoDisplay() {
  // DISPLAY has to stay first, because ChildEnvironment fills in entry 0.
  return {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}};
}

namespace {

// The viewable window of that title among `under`'s children, or, `depth`
// levels down, theirs.
Window FindTitled(Display* connection, Window under, const std::string& title, int depth) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(connection, under, &root, &parent, &children, &count)) return 0;
  // All direct children are tried before any of theirs, so the window nearest to the top wins when
  // titles repeat. The title must match exactly.
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(connection, children[i], &name) && name && title == name &&
        XGetWindowAttributes(connection, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found = children[i];
    if (name) XFree(name);
  }
  // A child that has gone in the meantime makes its own XQueryTree fail and counts as not found.
  for (unsigned i = 0; i < count && !found && depth > 0; ++i)
    found = FindTitled(connection, children[i], title, depth - 1);
  if (children) XFree(children);
  return found;
}

}  // namespace

unsigned long XSession::FindWindow(const std::string& title) const {
  if (!connection_) return 0;
  // One level down is searched too, because a window manager may place a program's window inside a
  // frame of its own.
  return FindTitled(connection_, DefaultRootWindow(connection_), title, 1);
}

unsigned long XSession::WaitForWindow(const std::string& title, test_wait::Duration timeout) const {
  unsigned long window = 0;
  // The lambda keeps the last result in `window`, which is still 0 after a timeout.
  WaitUntil([&] { return (window = FindWindow(title)) != 0; }, timeout);
  return window;
}

WindowImage XSession::Grab(unsigned long window) const {
  WindowImage image;
  XWindowAttributes attributes;
  if (!connection_ || !XGetWindowAttributes(connection_, window, &attributes)) return image;
  ::XImage* shot = XGetImage(connection_, window, 0, 0, attributes.width, attributes.height,
                             AllPlanes, ZPixmap);
  // X refuses to read a window that is not viewable or reaches past the screen; the caller then
  // gets an image of size 0.
  if (!shot) return image;
  image.width = attributes.width;
  image.height = attributes.height;
  image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels.push_back(static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFF);
  XDestroyImage(shot);
  return image;
}

std::string XSession::SendKeys(unsigned long window, const std::string& keys) const {
  ChildSetup setup;
  setup.program = "xdotool";
  setup.arguments = {"windowfocus", "--sync", std::to_string(window), "key"};
  // With "ctrl+f  Return" the first key ends at 6, the second blank at 7 gives an empty piece that
  // is skipped, and "Return" runs from 8 to the end at 14.
  for (size_t at = 0, end; at < keys.size(); at = end + 1) {  // one argument a key
    end = std::min(keys.find(' ', at), keys.size());
    if (end > at) setup.arguments.push_back(keys.substr(at, end - at));
  }
  setup.input = ChildSetup::Input::kDevNull;
  setup.environment = ChildEnvironment();
  setup.timeoutSeconds = 30;
  ChildResult result = RunChild(setup);
  if (result.exited && result.status == 0) return "";
  return "xdotool (scripts/test.sh installs it) ended with " +
         std::to_string(result.ShellStatus()) + ": " + result.err;
}

std::string XSession::Title(unsigned long window) const {
  char* name = nullptr;
  std::string title;
  if (connection_ && XFetchName(connection_, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

std::string XSession::Drag(unsigned long window, int fromX, int fromY, int toX, int toY) const {
  ChildSetup setup;
  setup.program = "xdotool";
  std::string w = std::to_string(window);
  // Coordinates are relative to the window. The pointer stops halfway with the button held, so a
  // drag from (10, 20) to (50, 80) passes (30, 50).
  setup.arguments = {"windowfocus", "--sync", w,
                     "mousemove", "--sync", "--window", w, std::to_string(fromX), std::to_string(fromY),
                     "mousedown", "1",
                     "mousemove", "--sync", "--window", w, std::to_string((fromX + toX) / 2),
                     std::to_string((fromY + toY) / 2),
                     "mousemove", "--sync", "--window", w, std::to_string(toX), std::to_string(toY),
                     "mouseup", "1"};
  setup.input = ChildSetup::Input::kDevNull;
  setup.environment = ChildEnvironment();
  setup.timeoutSeconds = 30;
  ChildResult result = RunChild(setup);
  if (result.exited && result.status == 0) return "";
  return "xdotool ended with " + std::to_string(result.ShellStatus()) + ": " + result.err;
}

// Asks the program to close the window, as a window manager's close button does; the program
// decides what follows. Destroy and KillClient leave it no choice.
void XSession::RequestClose(unsigned long window) const {
  if (!connection_) return;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(connection_, window, False, NoEventMask, &event);
  XFlush(connection_);
}

void XSession::Resize(unsigned long window, int width, int height) const {
  if (!connection_) return;
  XResizeWindow(connection_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(connection_);
}

void XSession::Move(unsigned long window, int x, int y) const {
  if (!connection_) return;
  XMoveWindow(connection_, window, x, y);
  XFlush(connection_);
}

bool XSession::Position(unsigned long window, int& x, int& y) const {
  Window child;
  XWindowAttributes attributes;
  if (!connection_ || !XGetWindowAttributes(connection_, window, &attributes)) return false;
  // The window's own corner is translated to root coordinates, since the attributes give a place
  // relative to the parent, which may be a frame.
  return XTranslateCoordinates(connection_, window, DefaultRootWindow(connection_), 0, 0, &x, &y,
                               &child);
}

void XSession::Destroy(unsigned long window) const {
  if (!connection_) return;
  XDestroyWindow(connection_, window);
  XFlush(connection_);
}

unsigned long XSession::DragFromAGoneWindow(unsigned long window) const {
  if (!connection_) return 0;
  Window gone = XCreateSimpleWindow(connection_, DefaultRootWindow(connection_), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(connection_, gone);
  // The server must have handled both the creation and the destruction before the messages go out,
  // so that they name a source that no longer exists.
  XSync(connection_, False);
  auto send = [&](const char* type, long l1, long l2) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection_, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(gone);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = CurrentTime;
    event.xclient.data.l[4] = static_cast<long>(XInternAtom(connection_, "XdndActionCopy", False));
    XSendEvent(connection_, window, False, NoEventMask, &event);
  };
  // XdndEnter (version 5, three types at most), then XdndPosition at (10, 10).
  send("XdndEnter", 5L << 24, static_cast<long>(XInternAtom(connection_, "text/uri-list", False)));
  // The position packs x into the upper 16 bits and y into the lower: 10 * 65536 + 10 = 655370.
  send("XdndPosition", 0, (10L << 16) | 10);
  XFlush(connection_);
  return gone;
}

// The server cuts off the whole client that made the window, so its other windows normally go too.
void XSession::KillClient(unsigned long window) const {
  if (!connection_) return;
  XKillClient(connection_, window);
  XFlush(connection_);
}
