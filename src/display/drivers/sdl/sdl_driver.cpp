#include "display/drivers/sdl/sdl_driver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "common/process.h"
#include "display/drivers/sdl/sdl_input.h"
#include "display/drivers/sdl/sdl_present.h"
#include "display/drivers/sdl/window_place.h"
#include "display/drivers/sdl/x_present.h"
#include "display/drivers/sdl/x_window_watch.h"

namespace {

constexpr char kTitle[] = "ellipse-envelope";

// Longest stretch spent inside SDL's event wait before the signal flags are
// looked at again. A signal cuts the wait short anyway (it interrupts the
// poll underneath), so the slice only bounds a wait that missed one; each
// slice's end costs a wake-up of the idle program.
constexpr int kWaitSliceMs = 250;

// While the display is quiet SDL's events are still pumped this often:
// SDL does some of its upkeep there (the screen saver kept off, an input
// method's answers that come over another connection).
constexpr std::chrono::milliseconds kPumpInterval{50};

// When the display does not say how often it refreshes.
constexpr int kDefaultRefreshHz = 60;

using Clock = std::chrono::steady_clock;

class SdlDriver : public GraphicsDriver {
 public:
  explicit SdlDriver(const DriverSettings& settings)
      : scale_(settings.scale),
        keyAfterFrames_(settings.keyAfterFrames),
        scriptedKey_(settings.scriptedKey) {}
  // Nothing of SDL is touched once the process ends: the connection to the
  // display goes with the process (see Destroy).
  ~SdlDriver() override = default;

  bool Open(int16_t& driver, int16_t& mode) override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // our own handlers stay in charge
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, WindowDrivers());
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "ellipse-envelope: no display found (--headless runs without one)\n");
      return false;
    }
    SDL_Rect bounds;
    const SDL_Rect* usable = SDL_GetDisplayUsableBounds(0, &bounds) == 0 ? &bounds : nullptr;
    int fitting = FittingScale(usable);
    int scale = scale_ > 0 ? scale_ : fitting;
    if (scale > fitting && usable) {
      std::fprintf(stderr,
                   "ellipse-envelope: --scale %d does not fit the %d x %d screen; "
                   "using scale %d\n",
                   scale, usable->w, usable->h, fitting);
      scale = fitting;
    }
    int width = kScreenWidth * scale, height = kScreenHeight * scale;
    window_ = SDL_CreateWindow(kTitle, WindowPosition(usable, false, width),
                               WindowPosition(usable, true, height), width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    // X's own presenter where it can; SDL's otherwise (trying a renderer
    // may replace the window, so it comes second).
    if (!window_ || !(xPresenter_.Open(window_) || presenter_.Open(window_))) {
      std::fprintf(stderr, "ellipse-envelope: cannot open the window: %s\n", SDL_GetError());
      Destroy();
      return false;
    }
    SDL_DisplayMode display;
    int hz = SDL_GetWindowDisplayMode(window_, &display) == 0 ? display.refresh_rate : 0;
    refreshInterval_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / (hz > 0 ? hz : kDefaultRefreshHz)));
    // Shown only now: trying a renderer may replace the window underneath.
    WatchXWindow(window_);
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    driver = kDetectedDriver;
    mode = kDetectedMode;
    return true;
  }

  void Close() override {
    if (window_) Destroy();
  }

  bool CloseRequested() const override { return closeRequested_ || XWindowGone(); }
  bool HidesTextScreen() const override { return true; }

  // A frame comes every few milliseconds, faster than a screen refreshes:
  // frames are shown on a clock of the screen's refresh rate, and one that
  // would be replaced before the screen could show it is skipped. Each
  // frame's pause follows the last one's, and only a frame to be shown
  // waits for its time: the frames between are worked out at once, so the
  // process wakes once for each frame shown instead of once for each frame,
  // and the screen shows the same frames at the same times.
  void Frame(const Raster& raster, double milliseconds) override {
    if (++frames_ == keyAfterFrames_)
      input_.Buffer(std::string(1, static_cast<char>(scriptedKey_)), false);
    const auto start = std::max(frameEnd_, Clock::now());  // fallen behind: from now
    frameEnd_ = start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double, std::milli>(milliseconds));
    pending_.Add(raster.touched);  // shown now or with a later frame
    if (start < nextShow_) {
      HandlePendingEvents();
      return;
    }
    // Made ready before the pause, while what was just drawn is at hand.
    if (xPresenter_.IsOpen()) xPresenter_.Prepare(raster, pending_);
    PauseUntil(start);
    if (Interrupted()) return;
    Show(raster, false, true);
    nextShow_ += refreshInterval_;
    if (nextShow_ <= start) nextShow_ = start + refreshInterval_;  // fallen behind: start anew
  }

  bool KeyWaiting() override {
    HandlePendingEvents();
    return input_.KeyWaiting();
  }

  int WaitKey() override {
    for (;;) {
      HandlePendingEvents();
      if (input_.KeyWaiting()) return input_.TakeKey();
      if (Interrupted()) return kNoKey;  // the caller acts on it
      WaitForEvent(kWaitSliceMs);
    }
  }

  bool LastKeyShifted() const override { return input_.LastKeyShifted(); }

  bool TakePointer(int& x, int& y) override {
    HandlePendingEvents();
    return input_.TakeDrag(x, y);
  }

  bool PointerHeld() const override { return input_.ButtonDown(); }

  void WaitInput(const Raster& raster, double milliseconds) override {
    Show(raster, true);
    HandlePendingEvents();
    if (input_.Waiting() || Interrupted()) return;
    WaitForEvent(std::max(1, static_cast<int>(std::min<double>(milliseconds, kWaitSliceMs))));
  }

  void ShowStatus(const std::string& status) override {
    if (window_) SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + status).c_str());
    NoteXConnectionUsed();
  }

  // What is shown for a wait: the user (or a screenshot) looks at it, so
  // it is on the screen when the wait begins.
  void Present(const Raster& raster) override { Show(raster, true); }

 private:
  // Changes since the frame last shown count from every frame, shown or
  // not. `finished`: the picture to be looked at, not one of many.
  // `prepared`: X's presenter has the picture ready to send.
  void Show(const Raster& raster, bool finished, bool prepared = false) {
    pending_.Add(raster.touched);
    lastShown_ = &raster;
    if (xPresenter_.IsOpen()) {
      if (!prepared) xPresenter_.Prepare(raster, pending_);
      xPresenter_.Send(raster, finished);
    }
    if (!xPresenter_.IsOpen() || !xPresenter_.Fits()) {
      presenter_.Show(raster, pending_);
      NoteXConnectionUsed();  // SDL waits for the server after each
    }
    pending_ = PixelBox();
  }

  // A window shrunk below the picture is SDL's to show, X's again once it
  // holds the picture whole.
  void Refit() {
    if (!xPresenter_.IsOpen()) {
      presenter_.Refit();
      return;
    }
    xPresenter_.Refit();
    if (xPresenter_.Fits()) return;
    if (presenter_.IsOpen())
      presenter_.Refit();
    else if (!presenter_.Open(window_, true))
      return;
    if (lastShown_) presenter_.Show(*lastShown_, PixelBox());
    NoteXConnectionUsed();
  }

  void Repaint() {
    if (xPresenter_.IsOpen() && xPresenter_.Fits())
      xPresenter_.Repaint();
    else
      presenter_.Repaint();
  }

  void ToPicture(int& x, int& y) const {
    if (xPresenter_.IsOpen() && xPresenter_.Fits())
      xPresenter_.ToPicture(x, y);
    else
      presenter_.ToPicture(x, y);
  }

  bool Interrupted() const { return CloseRequested() || SignalPending(); }

  // Input is acted on as it comes, and a signal or a close ends the wait.
  void PauseUntil(Clock::time_point deadline) {
    for (;;) {
      HandlePendingEvents();
      if (Interrupted()) return;
      auto now = Clock::now();
      if (now >= deadline) return;
      // The whole pause in one sleep on the display's connection, to the
      // nanosecond; woken early only by input, a signal or the next pump.
      // A pump due shortly before the pause ends waits for its end: a
      // frame's pause is not cut in two for it.
      auto until = std::min(deadline, now + std::chrono::milliseconds(kWaitSliceMs));
      if (nextPump_ + kPumpInterval / 2 < until) until = nextPump_;
      if (WaitOnXConnection(std::max(until - now, Clock::duration(0)))) continue;
      auto left = std::chrono::duration<double, std::milli>(deadline - now).count();
      if (left >= 1)
        WaitForEvent(std::min(kWaitSliceMs, static_cast<int>(left)));
      else
        std::this_thread::sleep_until(deadline);  // SDL's wait counts whole milliseconds
    }
  }

  // Sleeps in SDL's event wait (no busy loop) for at most `ms`, then acts on
  // what came; the callers look at the signal flags between waits.
  void WaitForEvent(int ms) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) Handle(event);
    NoteXConnectionUsed();
  }

  // Pumping SDL's events looks at the display several times over; while
  // nothing has come only the pump's upkeep needs it, now and then.
  void HandlePendingEvents() {
    auto now = Clock::now();
    if (now < nextPump_ && !XInputMayWait() &&
        SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
      return;
    nextPump_ = now + kPumpInterval;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    NoteXConnectionUsed();
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            closeRequested_ = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Refit();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
            Repaint();
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        presenter_.Refit();
        break;
      case SDL_SYSWMEVENT:
        NoteWindowSystemEvent(event);
        break;
      default: {  // the pointer's place in picture pixels
        SDL_Event taken = event;
        if (taken.type == SDL_MOUSEBUTTONDOWN || taken.type == SDL_MOUSEBUTTONUP)
          ToPicture(taken.button.x, taken.button.y);
        else if (taken.type == SDL_MOUSEMOTION)
          ToPicture(taken.motion.x, taken.motion.y);
        input_.Handle(taken, 1);
        break;
      }
    }
  }

  // The window goes at once; the video subsystem stays up until the
  // process ends. Shutting it down closes the X connection, which collects
  // any error still in flight about the window just destroyed, and Xlib's
  // default handler then ends the process with status 1. Nothing is
  // destroyed over a connection that was cut (SDL would wait for the
  // server's answer for ever, and the server has let go of it all already),
  // nor by a process that is ending, whose connection's end takes the
  // window with it: the server may be going at the same moment (an ending
  // signal as the session ends).
  void Destroy() {
    if (!ProcessEnding() && !XConnectionLostNow()) {
      xPresenter_.Close();
      presenter_.Close();
      if (window_) SDL_DestroyWindow(window_);
    } else {
      xPresenter_.Forget();
      presenter_.Forget();
    }
    window_ = nullptr;
    lastShown_ = nullptr;
    input_.Clear();
  }

  int scale_;
  int keyAfterFrames_;  // > 0: the scripted key arrives once that many frames are complete
  int scriptedKey_;
  int frames_ = 0;
  SDL_Window* window_ = nullptr;
  XPresenter xPresenter_;
  SdlPresenter presenter_;  // where X's cannot show (or not whole)
  const Raster* lastShown_ = nullptr;
  PixelBox pending_;  // what may have changed since the frame last shown
  Clock::time_point nextShow_;  // when the animation's next frame is shown
  Clock::time_point frameEnd_;  // when the last frame's pause ends
  Clock::time_point nextPump_;  // when SDL's events are pumped even if nothing came
  Clock::duration refreshInterval_{};
  SdlInput input_;
  bool closeRequested_ = false;  // the close button, or the session's end
};

bool Available() { return true; }  // whether a display answers is found out at Open

std::unique_ptr<GraphicsDriver> Create(const DriverSettings& settings) {
  return std::make_unique<SdlDriver>(settings);
}

}  // namespace

const DriverBootstrap kSdlDriverBootstrap = {"sdl", Available, Create};
