// The real window, end to end: each test starts its own X server (Xvfb, on
// a display number it picks itself), runs the built program against it with
// a piped number, and looks at the window through X: its pixels, its size,
// and what keys and the window manager's close request do.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "display/graphics.h"
#include "support/test_support.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kPrompt[] = "Enter the abscissa of the focus (from -0.999 to +0.999)\n";

// 0xRRGGBB of the colours the picture uses.
constexpr uint32_t kBlue = 0x0000AA, kGreen = 0x00AA00, kRed = 0xAA0000, kLightBlue = 0x5555FF,
                   kMagenta = 0xFF55FF, kYellow = 0xFFFF55, kWhite = 0xFFFFFF, kBlack = 0x000000;

// The environment without any way to a display, plus `display` when given.
std::vector<std::string> Environment(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="})
      if (entry.rfind(name, 0) == 0) entry.clear();
    if (!entry.empty()) env.push_back(entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

// A child process that dies with the test, whatever happens to the test.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int in = -1, int out = -1, int err = -1, int keepOpen = -1) {
  pid_t child = fork();
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int devNull = open("/dev/null", O_RDWR);
  dup2(in >= 0 ? in : devNull, 0);
  dup2(out >= 0 ? out : devNull, 1);
  dup2(err >= 0 ? err : devNull, 2);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepOpen) close(fd);
  std::vector<char*> args, vars;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  execvpe(args[0], args.data(), vars.data());
  _exit(127);
}

// Exit status (or 128 + signal) once the process ends within `timeout`.
std::optional<int> WaitForExit(pid_t pid, milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

void KillAndReap(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string DrainPipe(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int Count(uint32_t colour) const {
    int n = 0;
    for (uint32_t p : pixels) n += p == colour;
    return n;
  }
};

// Windows come and go while they are looked at: a request about one that is
// gone just finds nothing.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                   "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                  Environment(""), -1, -1, -1, ready[1]);
    close(ready[1]);
    // Xvfb writes its display number once it accepts clients.
    pollfd fd = {ready[0], POLLIN, 0};
    std::string number;
    if (poll(&fd, 1, 10000) == 1) number = DrainPipe(ready[0]);
    close(ready[0]);
    while (!number.empty() && number.back() == '\n') number.pop_back();
    ASSERT_FALSE(number.empty()) << "Xvfb did not start (scripts/test.sh installs it)";
    display_ = ":" + number;
    XSetErrorHandler(IgnoreXError);
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr) << "cannot connect to Xvfb on " << display_;
  }

  void TearDown() override {
    KillAndReap(program_);
    if (x_) XCloseDisplay(x_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      if (!WaitForExit(xvfb_, milliseconds(3000))) KillAndReap(xvfb_);
    }
  }

  // Starts the program with "0.5" piped in and the options given.
  void Start(const std::vector<std::string>& options) {
    int in[2], out[2], err[2];
    ASSERT_EQ(pipe(in) | pipe(out) | pipe(err), 0);
    std::vector<std::string> argv = {ELLIPSE_PROGRAM};
    argv.insert(argv.end(), options.begin(), options.end());
    program_ = Spawn(argv, Environment(display_), in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ASSERT_EQ(write(in[1], "0.5\n", 4), 4);
    close(in[1]);
    out_ = out[0];
    err_ = err[0];
  }

  // Waits for the program to end; its status, and what it wrote.
  std::optional<int> Finish(milliseconds timeout) {
    std::optional<int> status = WaitForExit(program_, timeout);
    if (!status) return status;
    program_ = 0;
    stdout_ = DrainPipe(out_);
    stderr_ = DrainPipe(err_);
    close(out_);
    close(err_);
    return status;
  }

  // The program's window, once it is shown.
  Window WaitForWindow() {
    auto deadline = Clock::now() + milliseconds(10000);
    while (Clock::now() < deadline) {
      if (Window w = FindWindow()) return w;
      std::this_thread::sleep_for(milliseconds(20));
    }
    ADD_FAILURE() << "no window appeared";
    return 0;
  }

  Window FindWindow() {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (XFetchName(x_, children[i], &name) && name &&
          std::strcmp(name, "ellipse-envelope") == 0 &&
          XGetWindowAttributes(x_, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }

  Image Grab(Window w) {
    Image image;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x_, w, &attributes)) return image;
    XImage* shot = XGetImage(x_, w, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!shot) return image;
    image.width = attributes.width;
    image.height = attributes.height;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        image.pixels.push_back(static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFF);
    XDestroyImage(shot);
    return image;
  }

  // Grabs until `ready` holds for the picture (the program draws on its own
  // time), or gives up after a few seconds and returns the last grab.
  template <typename Ready>
  Image GrabWhen(Window w, Ready ready) {
    auto deadline = Clock::now() + milliseconds(5000);
    Image image = Grab(w);
    while (!(image.width > 0 && ready(image)) && Clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(20));
      image = Grab(w);
    }
    return image;
  }

  // Keys (separated by blanks) through the X server's test extension, as a
  // keyboard would type them, into the focused window.
  void SendKeys(Window w, const std::string& keys) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    std::vector<std::string> argv = {"xdotool", "windowfocus", "--sync", std::to_string(w), "key"};
    for (size_t at = 0, end; at < keys.size(); at = end + 1) {  // one argument a key
      end = std::min(keys.find(' ', at), keys.size());
      argv.push_back(keys.substr(at, end - at));
    }
    pid_t xdotool = Spawn(argv, Environment(display_), -1, -1, err[1]);
    close(err[1]);
    std::optional<int> status = WaitForExit(xdotool, milliseconds(5000));
    if (!status) KillAndReap(xdotool);
    std::string complaint = DrainPipe(err[0]);
    close(err[0]);
    ASSERT_EQ(status, 0) << "xdotool (scripts/test.sh installs it): " << complaint;
  }

  // What the window manager sends when its close button is clicked.
  void RequestClose(Window w) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &event);
    XFlush(x_);
  }

  // Lets the animation run a little, so keys meet it mid-way.
  static void LetItRun() { std::this_thread::sleep_for(milliseconds(300)); }

  pid_t xvfb_ = 0, program_ = 0;
  std::string display_;
  Display* x_ = nullptr;
  int out_ = -1, err_ = -1;
  std::string stdout_, stderr_;
};

// With a frame's pause of a minute the first frame stays up: the static
// scene with the first construction drawn over it.
TEST_F(WindowTest, ShowsTheStaticSceneAtScaleOneAndEndsAtOnceOnSigterm) {
  Start({"--scale", "1", "--pause-ms", "60000"});
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  Image shot = GrabWhen(w, [](const Image& i) { return i.At(100, 100) == kBlue; });
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);

  EXPECT_EQ(shot.At(320, 240), kRed) << "F1";
  EXPECT_EQ(shot.At(435, 240), kYellow) << "F2";
  for (auto [x, y] : {std::pair{550, 240}, {90, 240}, {320, 10}, {320, 470}})
    EXPECT_EQ(shot.At(x, y), kWhite) << "director circle at " << x << "," << y;
  EXPECT_EQ(shot.At(492, 240), kWhite) << "the first bisector chord, x = 0.75";
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 100}, {380, 240}})
    EXPECT_EQ(shot.At(x, y), kBlue) << "background at " << x << "," << y;
  // Nothing else yet: no ellipse, no auxiliary circle, nothing off-palette.
  int blue = shot.Count(kBlue), white = shot.Count(kWhite);
  EXPECT_EQ(shot.Count(kRed), 1);
  EXPECT_EQ(shot.Count(kYellow), 1);
  EXPECT_EQ(blue + white + 2, 640 * 480);
  EXPECT_GT(white, 1200);  // the circle's 2 pi 230 and the construction

  kill(program_, SIGTERM);
  EXPECT_EQ(Finish(milliseconds(1000)), 128 + SIGTERM);
  EXPECT_EQ(stdout_, kPrompt);
}

// The picture at 640 x 480, from a window at scale k, where every picture
// pixel must be one k x k block.
Image Unscaled(const Image& shot, int k) {
  Image picture;
  picture.width = shot.width / k;
  picture.height = shot.height / k;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      uint32_t p = shot.At(x * k, y * k);
      for (int i = 0; i < k * k; ++i)
        if (shot.At(x * k + i % k, y * k + i / k) != p) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is not one block";
          return picture;
        }
      picture.pixels.push_back(p);
    }
  return picture;
}

class FinalPictureTest : public WindowTest, public testing::WithParamInterface<int> {};

// The window shows exactly what was drawn: the final picture, exported by
// the same run, against the window's pixels, at scale 1 and 2 (where the
// frames before it were shown by colouring in only what changed).
TEST_P(FinalPictureTest, AKeyFreezesTheFinalPictureAndEscEndsWithinASecond) {
  const int k = GetParam();
  std::string exported = MakeTempDir() + "/final.png";
  Start({"--scale", std::to_string(k), "--export", exported});
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  LetItRun();
  SendKeys(w, "x");
  Image scaled = GrabWhen(w, [](const Image& i) { return i.Count(kMagenta) > 0; });
  ASSERT_EQ(scaled.width, 640 * k);
  ASSERT_EQ(scaled.height, 480 * k);
  Image shot = Unscaled(scaled, k);
  ASSERT_EQ(shot.width, 640);

  PngImage png;
  ASSERT_TRUE(ReadPalettePng(exported, png));
  ASSERT_EQ(png.width, 640);
  int differences = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      Rgb c = png.palette[png.At(x, y)];
      differences += shot.At(x, y) != (uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
    }
  EXPECT_EQ(differences, 0) << "pixels that differ from the exported final picture";

  // The three constructions, the auxiliary circle and the ellipse.
  EXPECT_GT(shot.Count(kRed), 300);
  EXPECT_GT(shot.Count(kMagenta), 300);
  EXPECT_GT(shot.Count(kLightBlue), 300);
  EXPECT_GT(shot.Count(kGreen), 400);
  EXPECT_GT(shot.Count(kYellow), 400);
  // No white is left but the director circle's: every frame was wiped.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (shot.At(x, y) == kWhite) {
        double r = std::hypot(x - 320, y - 240);
        ASSERT_NEAR(r, 230, 1.5) << "white left at " << x << "," << y;
      }

  // "esc" and the labels, glyph for glyph, in yellow.
  OpenMemorySurface();
  SetColor(14);
  OutTextXY(0, 0, "esc");
  OutTextXY(315, 245, "F1");
  OutTextXY(430, 245, "F2");
  const Raster& text = CurrentRaster();
  for (auto [left, top, width] : {std::tuple{0, 0, 24}, {315, 245, 16}, {430, 245, 16}}) {
    int glyphPixels = 0;
    for (int y = top; y < top + 8; ++y)
      for (int x = left; x < left + width; ++x) {
        bool glyph = text.pixels[y][x] == 14;
        glyphPixels += glyph;
        EXPECT_EQ(shot.At(x, y) == kYellow, glyph) << "text at " << x << "," << y;
      }
    EXPECT_GT(glyphPixels, 10);
  }

  // Keys other than Esc, with a character or without, leave it up.
  SendKeys(w, "Return Up F1 a");
  ASSERT_FALSE(Finish(milliseconds(300)).has_value()) << "ended before Esc";

  SendKeys(w, "Escape");
  EXPECT_EQ(Finish(milliseconds(1000)), 0);
  EXPECT_EQ(stdout_, kPrompt);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(FindWindow(), 0u) << "the window outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Scales, FinalPictureTest, testing::Values(1, 2));

TEST_F(WindowTest, EscDuringTheAnimationEndsAtOnce) {
  Start({"--scale", "1"});
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  LetItRun();
  SendKeys(w, "Escape");
  EXPECT_EQ(Finish(milliseconds(1000)), 0);
  EXPECT_EQ(stdout_, kPrompt);
}

// Ctrl+Break from the window's keyboard or from the terminal.
class WindowBreakTest : public WindowTest, public testing::WithParamInterface<const char*> {};

TEST_P(WindowBreakTest, WritesCaretCAndEndsWith255) {
  Start({"--scale", "1"});
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  LetItRun();
  std::string how = GetParam();
  if (how == "SIGINT")
    kill(program_, SIGINT);
  else
    SendKeys(w, how);
  EXPECT_EQ(Finish(milliseconds(1000)), 255);
  EXPECT_EQ(stdout_, std::string(kPrompt) + "^C\n");
  EXPECT_EQ(FindWindow(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowBreakTest, testing::Values("ctrl+c", "ctrl+Pause", "SIGINT"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(WindowTest, TheCloseButtonEndsTheAnimationWithStatusZero) {
  Start({"--scale", "1"});
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  LetItRun();
  RequestClose(w);
  EXPECT_EQ(Finish(milliseconds(1000)), 0);
  EXPECT_EQ(stdout_, kPrompt);
}

TEST_F(WindowTest, TheCloseButtonOrSighupEndTheWaitForEsc) {
  Start({"--scale", "1"});
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  SendKeys(w, "space");
  GrabWhen(w, [](const Image& i) { return i.Count(kMagenta) > 0; });
  RequestClose(w);
  EXPECT_EQ(Finish(milliseconds(1000)), 0);

  Start({"--scale", "1"});
  w = WaitForWindow();
  ASSERT_NE(w, 0u);
  SendKeys(w, "space");
  GrabWhen(w, [](const Image& i) { return i.Count(kMagenta) > 0; });
  kill(program_, SIGHUP);
  EXPECT_EQ(Finish(milliseconds(1000)), 128 + SIGHUP);
}

// Without --scale the window takes the largest whole factor that fits the
// 1280 x 1024 screen, 2; resized, the picture keeps its aspect, letterboxed.
TEST_F(WindowTest, ScalesByWholeFactorsAndLetterboxesWhenResized) {
  Start({"--pause-ms", "60000"});
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  Image shot = GrabWhen(w, [](const Image& i) { return i.At(200, 200) == kBlue; });
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 960);
  for (int y = 0; y < 960; y += 2)
    for (int x = 0; x < 1280; x += 2) {
      uint32_t p = shot.At(x, y);
      ASSERT_TRUE(shot.At(x + 1, y) == p && shot.At(x, y + 1) == p && shot.At(x + 1, y + 1) == p)
          << "pixel " << x / 2 << "," << y / 2 << " is not one 2 x 2 block";
    }
  EXPECT_EQ(shot.At(640, 480), kRed);
  EXPECT_EQ(shot.At(870, 480), kYellow);

  XResizeWindow(x_, w, 1000, 600);
  XFlush(x_);
  // 600 / 480 leaves room for factor 1 only: 640 x 480 in the middle.
  shot = GrabWhen(w, [](const Image& i) { return i.width == 1000 && i.At(10, 10) == kBlack; });
  ASSERT_EQ(shot.width, 1000);
  ASSERT_EQ(shot.height, 600);
  EXPECT_EQ(shot.At(179, 300), kBlack);
  EXPECT_EQ(shot.At(180 + 100, 60 + 100), kBlue);
  EXPECT_EQ(shot.At(180 + 320, 60 + 240), kRed);
  EXPECT_EQ(shot.At(180 + 435, 60 + 240), kYellow);
  EXPECT_EQ(shot.At(180 + 550, 60 + 240), kWhite);
  EXPECT_EQ(shot.At(820, 300), kBlack);
}

// The console beside the window: the prompt and the number on a terminal
// (a tmux pane), the keys from the window.
class TerminalTest : public WindowTest {
 protected:
  void TearDown() override {
    if (!socket_.empty()) Tmux({"kill-server"});
    WindowTest::TearDown();
  }

  std::string Tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int out[2];
    if (pipe(out) != 0) return "";
    pid_t tmux = Spawn(argv, Environment(""), -1, out[1]);
    close(out[1]);
    std::string text = DrainPipe(out[0]);
    close(out[0]);
    if (!WaitForExit(tmux, milliseconds(5000))) KillAndReap(tmux);
    return text;
  }

  // Runs the program in an 80 x 24 pane and types the number there.
  void StartInTerminal() {
    socket_ = "ellipse-window-test-" + std::to_string(getpid());
    std::string command = "DISPLAY=" + display_ + " " + ELLIPSE_PROGRAM +
                          " --scale 1; echo STATUS=$?; sleep 60";
    Tmux({"new-session", "-d", "-x", "80", "-y", "24", command});
    // Typed once the prompt is up: the console drops what was typed ahead.
    auto deadline = Clock::now() + milliseconds(5000);
    while (Tmux({"capture-pane", "-p"}).find("Enter the abscissa") == std::string::npos &&
           Clock::now() < deadline)
      std::this_thread::sleep_for(milliseconds(20));
    Tmux({"send-keys", "0.5", "Enter"});
  }

  // The pane's text with its colours (as escape sequences), once the
  // program has ended.
  std::string ScreenAtEnd() {
    auto deadline = Clock::now() + milliseconds(5000);
    std::string screen;
    do {
      screen = Tmux({"capture-pane", "-p", "-e"});
      if (screen.find("STATUS=") != std::string::npos) break;
      std::this_thread::sleep_for(milliseconds(20));
    } while (Clock::now() < deadline);
    while (!screen.empty() && (screen.back() == '\n' || screen.back() == ' ')) screen.pop_back();
    return screen;
  }

  std::string socket_;
};

TEST_F(TerminalTest, PromptOnTheTerminalKeysFromTheWindowScreenLeftEmpty) {
  StartInTerminal();
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  std::string during = Tmux({"capture-pane", "-p"});
  EXPECT_EQ(during.substr(0, during.find_last_not_of("\n ") + 1), std::string(kPrompt) + "0.5");
  SendKeys(w, "space");
  SendKeys(w, "Escape");
  // Cleared, in the terminal's own colours: only the shell's line is left.
  EXPECT_EQ(ScreenAtEnd(), "STATUS=0");
}

TEST_F(TerminalTest, CtrlCInTheWindowLeavesCaretCReadableInPlainColours) {
  StartInTerminal();
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u);
  SendKeys(w, "ctrl+c");
  std::string screen = ScreenAtEnd();
  EXPECT_NE(screen.find("0.5\n^C\n"), std::string::npos) << screen;
  // The colours were reset before the shell wrote its line.
  std::string last = screen.substr(screen.rfind('\n') + 1);
  EXPECT_TRUE(last == "STATUS=255" || last == "\x1b[39m\x1b[49mSTATUS=255") << last;
}

TEST(WindowlessRun, WithoutADisplayTheFirstGraphicsCallFails) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out) | pipe(err), 0);
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  pid_t child = Spawn({ELLIPSE_PROGRAM}, Environment(""), input[0], out[1], err[1]);
  close(input[0]);
  close(out[1]);
  close(err[1]);
  ASSERT_EQ(write(input[1], "0.5\n", 4), 4);
  close(input[1]);
  std::optional<int> status = WaitForExit(child, milliseconds(10000));
  if (!status) KillAndReap(child);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(DrainPipe(out[0]),
            std::string(kPrompt) + "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(DrainPipe(err[0]), "ellipse-envelope: no display found (--headless runs without one)\n");
}

}  // namespace
