// An X server of the test's own for end-to-end tests of the window: Xvfb on
// a display number it picks itself (so tests run side by side), a
// connection to it, and what a user does to a window: look at it, type into
// it (xdotool, through the server's test extension), resize it, close it.
// Xlib stays inside x_session.cpp, its macros (None, Bool, Status) out of
// the tests.
//
//   XSession x;                               ASSERT_TRUE(x.ok());
//   ChildSetup setup; setup.environment = x.ChildEnvironment();
//   unsigned long w = x.WaitForWindow("ellipse-envelope");
//   WindowImage shot = x.GrabWhen(w, [](const WindowImage& i) { return i.Count(0x0000AA) > 0; });
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/child.h"
#include "support/wait.h"

// A window's pixels as 0xRRGGBB, row-major.
struct WindowImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int Count(uint32_t colour) const;
};

// Pixels of the final picture's light magenta, or, where the picture is
// scaled smoothly, of it mixed with the blue round it: red and blue high,
// green well below red (no other colour of the picture, mixed with the
// blue, is like that).
int CountMagentaish(const WindowImage& image);

class XSession {
 public:
  using Environment = std::vector<std::pair<std::string, const char*>>;

  // Starts Xvfb with one screen of that size, 24 bits deep; without the
  // extension named, if one is ("MIT-SHM": as a server elsewhere).
  explicit XSession(int width = 1280, int height = 1024, const std::string& withoutExtension = "");
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return connection_ != nullptr; }
  // Starts a window manager (evilwm, which scripts/test.sh installs) on the
  // server, as a desktop has: full screen is its to grant. False when it
  // did not come up.
  bool StartWindowManager();
  const std::string& display() const { return display_; }  // ":N"
  // The changes that point a child at this server and at no other display.
  Environment ChildEnvironment() const;
  // The changes that leave a child with no display at all.
  static Environment NoDisplay();

  // The mapped top-level window of that title (in a window manager's frame
  // too), or 0.
  unsigned long FindWindow(const std::string& title) const;
  // FindWindow until one is there; 0 at the deadline.
  unsigned long WaitForWindow(const std::string& title, test_wait::Duration timeout = kDeadline) const;

  WindowImage Grab(unsigned long window) const;  // empty when the window is gone
  // Grabs until `ready` holds for the picture (the program draws on its own
  // time), or returns the last grab at the deadline.
  template <typename Ready>
  WindowImage GrabWhen(unsigned long window, Ready ready, test_wait::Duration timeout = kDeadline) const {
    WindowImage image;
    WaitUntil([&] {
      image = Grab(window);
      return image.width > 0 && ready(image);
    }, timeout);
    return image;
  }

  // Keys (xdotool names, blank-separated) typed into the window, focused
  // first; what xdotool said when it failed, or "" when it worked.
  std::string SendKeys(unsigned long window, const std::string& keys) const;
  // The window's title (WM_NAME); "" when it has none or is gone.
  std::string Title(unsigned long window) const;
  // A drag with the left button, from one point to another (window
  // pixels), through the test extension; what xdotool said when it failed.
  std::string Drag(unsigned long window, int fromX, int fromY, int toX, int toY) const;
  // What the window manager sends when the close button is clicked.
  void RequestClose(unsigned long window) const;
  void Resize(unsigned long window, int width, int height) const;
  // The window's top-left corner to that point of the screen.
  void Move(unsigned long window, int x, int y) const;
  // Where the window's top-left corner is on the screen; false when it is gone.
  bool Position(unsigned long window, int& x, int& y) const;
  // What another client can do: destroy the window outright, or cut the
  // connection of the client that made it (xkill).
  void Destroy(unsigned long window) const;
  void KillClient(unsigned long window) const;
  // A drag from a window that is gone by the time it arrives: the window's
  // answer to it (SDL's, to the drag's source) fails in its own connection
  // with BadWindow about that other window. Returns the gone window's id.
  unsigned long DragFromAGoneWindow(unsigned long window) const;

 private:
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> windowManager_;
  std::string display_;
  struct _XDisplay* connection_ = nullptr;
};
