// The window. It keeps the picture on the screen (and, for a key that came
// before the last hand, what that hand replaced): S saves what was seen,
// which the surface has moved past by the time the key is read.
#include "display/drivers/bootstrap.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/process.h"
#include "display/drivers/overlay_screen.h"
#include "display/drivers/show_clock.h"
#include "display/drivers/sdl/sdl_input.h"
#include "display/drivers/sdl/sdl_present.h"
#include "display/drivers/sdl/window_place.h"
#include "display/surface/raster.h"

namespace {

constexpr char kTitle[] = "ellipse-envelope";

// SDL's wait goes on through a signal: the slice bounds how late one is seen.
constexpr int kWaitSliceMs = 250;

// Each pump looks at the display, and input acts only between frames anyway.
constexpr double kPumpIntervalMs = 50;

// When the display does not say how often it refreshes.
constexpr int kDefaultRefreshHz = 60;

// What a picture shown before the first frame changed: nothing counted.
const std::vector<Change> kNoChanges;

using Ms = std::chrono::duration<double, std::milli>;

double NowMs() { return Ms(std::chrono::steady_clock::now().time_since_epoch()).count(); }

class SdlDriver : public GraphicsDriver {
 public:
  explicit SdlDriver(const DriverSettings& settings)
      : scale_(settings.scale), fullscreen_(settings.fullscreen), fit_(settings.fit) {}

  bool Open() override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // our own handlers stay in charge
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, WindowDrivers());
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "ellipse-envelope: no display found (--headless runs without one)\n");
      return false;
    }
    windowed_ = WindowedPlace(scale_);
    // Only a window manager grants full screen; without one (a kiosk) the
    // window itself covers the screen.
    managed_ = WindowManagerRuns();
    const SDL_Rect place = fullscreen_ && !managed_ ? ScreenBounds(0) : windowed_;
    window_ = SDL_CreateWindow(kTitle, place.x, place.y, place.w, place.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN |
                                   (fullscreen_ && managed_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    presenter_.SetFill(Fills());
    if (!window_ || !presenter_.Open(window_)) {
      std::fprintf(stderr, "ellipse-envelope: cannot open the window: %s\n", SDL_GetError());
      Close();
      return false;
    }
    SDL_DisplayMode display;
    int hz = SDL_GetWindowDisplayMode(window_, &display) == 0 ? display.refresh_rate : 0;
    showClock_ = ShowClock(1000.0 / (hz > 0 ? hz : kDefaultRefreshHz));
    // Shown only now: trying a renderer may replace the window underneath.
    WatchXWindow(window_);
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    written_.Whole();
    return true;
  }

  // The window goes at once; the video subsystem stays up until the process
  // ends: shutting it down collects any X error still in flight about the
  // window, and Xlib's default handler then ends the process with status 1.
  // Nothing is destroyed over a cut connection (SDL would wait for ever), nor
  // as the process ends (the destructor leaves SDL be): the connection's end
  // takes the window, and the server may be going at the same moment.
  void Close() override {
    if (!window_) return;
    if (!ProcessEnding() && !XConnectionLostNow()) {
      presenter_.Close();
      SDL_DestroyWindow(window_);
    } else {
      presenter_.Forget();
    }
    window_ = nullptr;
    handed_ = 0;
    input_.clear();
  }

  bool HidesTextScreen() const override { return true; }

  // Frames are shown on a clock of the screen's refresh rate (show_clock.h),
  // so the process wakes only for those the screen shows. A frame's changes
  // are written before its pause, while at hand, and handed over when it ends.
  bool TakesChanges() const override { return true; }
  void Frame(const Raster& raster, ChangesSince& changes, double milliseconds) override {
    changes_ = &changes;
    double start;
    overlay_.Update(NowMs(), FullScreen());  // shown with this frame or a later one
    const bool show = showClock_.Schedule(NowMs(), milliseconds, start);
    pending_.Add(raster.touched);  // shown now or with a later frame
    if (!show) {
      HandlePendingEvents();
      return;
    }
    Write(raster, changes.Take().pixels);
    sinceFrame_ = PixelBox();
    PauseUntil(start);
    if (Interrupted()) return;
    Handed(raster);
    showClock_.Shown(start);
  }

  // Input is acted on as it comes; the wait is slept in SDL's event wait,
  // in slices, so that a signal ends it soon.
  bool PollEvent(Event& event, double waitMs) override {
    const double endMs = waitMs < 0 ? HUGE_VAL : NowMs() + waitMs;  // < 0: for ever
    for (;;) {
      HandlePendingEvents();
      if (waitMs != 0 && overlay_.Update(NowMs(), FullScreen())) Reshow();
      if (CloseRequested()) {
        event = {.kind = Event::Kind::kClose};
        return true;
      }
      if (!input_.empty()) {
        event = input_.front();
        input_.pop_front();
        return true;
      }
      if (SignalPending() || !WaitSlice(endMs)) return false;  // a signal: the caller acts on it
    }
  }

  // Shown at once: the run may be waiting for a key.
  void ShowOverlay(const Overlay& overlay) override {
    const bool set = overlay_.Set(overlay, NowMs());
    if (overlay_.Update(NowMs(), FullScreen()) || set) Reshow();
  }

  // A frame is handed to the screen when its pause begins and the keys of
  // that pause are read once the next frame is handed: a key is answered
  // with the picture that was on the screen when it came.
  const Raster* ShownPicture(uint32_t seen) const override {
    if (!window_ || handed_ == 0) return nullptr;
    return seen != 0 && seen + 1 == handed_ && beforeKept_ ? &before_ : &onScreen_;
  }

  void ShowStatus(const std::string& status) override {
    if (window_) SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + status).c_str());
  }

  // What is shown for a wait: the user (or a screenshot) looks at it, so
  // it is on the screen when the wait begins. Its changes are the box
  // touched since the last frame, written again with the next frame shown.
  void Present(const Raster& raster) override {
    sinceFrame_.Add(raster.touched);
    Write(raster, changes_ ? changes_->Take().pixels : kNoChanges);
    Handed(raster);
  }

 private:
  // Changes since the frame last shown count from every frame, shown or
  // not. The overlay goes over the picture for the screen alone: the
  // picture itself, and every export of it, never holds it.
  void Write(const Raster& raster, const std::vector<Change>& changes) {
    pending_.Add(raster.touched);
    written_.Add(pending_);  // the picture's own changes, without the overlay's
    PixelBox area;
    const Raster& shown = overlay_.Compose(raster, pending_, &area);
    area.Add(sinceFrame_);
    presenter_.Write(shown, changes, area);
    pending_ = PixelBox();
  }
  // The picture written is on the screen now. Where a key is waiting, it
  // came while the picture before was up: that one is kept too.
  void Handed(const Raster& raster) {
    presenter_.Hand();
    beforeKept_ = Pending(Event::Kind::kKey);
    if (beforeKept_) before_ = onScreen_;
    CopyBox(onScreen_, raster, written_);
    onScreen_.background = raster.background;
    written_ = PixelBox();
    ++handed_;
  }
  bool FullScreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  }
  // The picture on the screen again with the overlay as it is now: not the
  // surface's, which may have moved on (a frame's wipe) since it was shown.
  void Reshow() {
    if (!window_ || handed_ == 0) return;
    PixelBox none, area;
    const Raster& shown = overlay_.Compose(onScreen_, none, &area);
    presenter_.Write(shown, {}, area);
    presenter_.Hand();
  }
  bool CloseRequested() const { return closeRequested_ || XWindowGone(); }
  bool Interrupted() const {
    return CloseRequested() || SignalPending() || Pending(Event::Kind::kBreak);
  }
  bool Pending(Event::Kind kind) const {  // one of that kind not handed on yet
    return std::ranges::find(input_, kind, &Event::kind) != input_.end();
  }

  // A short pause is a plain sleep: a key acts only after it anyway, and
  // SDL's wait would look at the display for nothing. A longer one waits in
  // SDL's wait, which a signal or a close ends.
  void PauseUntil(double endMs) {
    HandlePendingEvents();
    if (Interrupted()) return;
    if (endMs - NowMs() <= kPumpIntervalMs) {
      std::this_thread::sleep_for(Ms(endMs - NowMs()));
      return;
    }
    while (WaitSlice(endMs)) {
      HandlePendingEvents();
      if (Interrupted()) return;
    }
  }

  // One slice at most of SDL's wait, and the event it brought; false once `endMs` has come.
  bool WaitSlice(double endMs) {
    const double left = std::min<double>(endMs - NowMs(), kWaitSliceMs);
    if (left < 0.5) return false;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::lround(left)))) Handle(event);
    return true;
  }

  void HandlePendingEvents() {
    const double now = NowMs();
    if (now < nextPumpMs_ &&
        SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
      return;
    nextPumpMs_ = now + kPumpIntervalMs;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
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
            presenter_.Refit();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
            presenter_.Repaint();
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
      case SDL_KEYDOWN:
        if (event.key.keysym.scancode != SDL_SCANCODE_F11)
          Input(event);
        else if (!event.key.repeat)  // F11 is the window's own key
          ToggleFullscreen();
        break;
      case SDL_TEXTINPUT:
        InputText(event);
        break;
      default:
        Input(event);
        break;
    }
  }

  // The program's input: keys, and the pointer's place in picture pixels.
  void Input(const SDL_Event& event) {
    SDL_Event taken = event;
    if (taken.type == SDL_MOUSEBUTTONDOWN || taken.type == SDL_MOUSEBUTTONUP)
      presenter_.ToPicture(taken.button.x, taken.button.y);
    else if (taken.type == SDL_MOUSEMOTION)
      presenter_.ToPicture(taken.motion.x, taken.motion.y);
    AddInput(taken, handed_, input_);
  }

  // '=' is the window's own key, as F11 is: pixel-exact or filling. It is
  // found in the text, wherever the layout puts it.
  void InputText(const SDL_Event& event) {
    std::string rest = event.text.text;
    for (auto toggles = std::erase(rest, '='); toggles > 0; --toggles) {
      (fullscreen_ ? fillFullscreen_ : fit_) = !Fills();
      presenter_.SetFill(Fills());
    }
    SDL_Event taken = event;
    std::snprintf(taken.text.text, sizeof taken.text.text, "%s", rest.c_str());
    AddInput(taken, handed_, input_);
  }

  // Full screen at the desktop's own mode, and back to the window as it
  // was; the resize that follows places the picture. Without a window
  // manager to grant it, the window itself covers the screen.
  void ToggleFullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    presenter_.SetFill(Fills());
    if (managed_) {
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      return;
    }
    if (fullscreen_) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    PlaceUnmanagedWindow(window_, fullscreen_ ? ScreenBounds(display) : windowed_);
  }

  // Full screen fills the screen unless '=' asked for the pixel-exact
  // picture; a window fills only with --fit (or '=').
  bool Fills() const { return fullscreen_ ? fillFullscreen_ : fit_; }

  SDL_Rect ScreenBounds(int display) const {
    SDL_Rect bounds{0, 0, windowed_.w, windowed_.h};
    SDL_GetDisplayBounds(display, &bounds);
    return bounds;
  }

  int scale_;
  bool fullscreen_;  // asked for, and granted unless a window manager refused
  bool fit_;         // the window, not full screen, fills
  bool fillFullscreen_ = true;
  bool managed_ = true;  // a window manager places the window
  SDL_Rect windowed_{};  // the window's place when not full screen
  SDL_Window* window_ = nullptr;
  SdlPresenter presenter_;
  PixelBox pending_;  // what may have changed since the frame last shown
  PixelBox sinceFrame_;          // what pictures shown between frames touched
  ChangesSince* changes_ = nullptr;  // the surface's, once a frame came
  OverlayScreen overlay_;  // what lies over the picture
  // The picture on the screen (without the overlay), counted by handed_,
  // and what was written since it was handed; for a key that came before
  // the last hand, the picture that hand replaced.
  Raster onScreen_{};
  uint32_t handed_ = 0;
  PixelBox written_;
  bool beforeKept_ = false;
  Raster before_{};
  ShowClock showClock_;  // which frames are shown, on the screen's refresh
  double nextPumpMs_ = 0;  // when SDL's events are pumped even if nothing came
  std::deque<Event> input_;  // not handed on yet
  bool closeRequested_ = false;  // the close button, or the session's end
};

}  // namespace

const DriverBootstrap kSdlDriverBootstrap = {
    "sdl", [](const DriverSettings& settings) -> std::unique_ptr<GraphicsDriver> {
      return std::make_unique<SdlDriver>(settings);
    }};
