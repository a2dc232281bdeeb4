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
#include "display/drivers/sdl/x_window_watch.h"

namespace {

// What stands for the detected adapter and its 640 x 480 16-colour mode.
constexpr int16_t kDetectedDriver = 9;
constexpr int16_t kDetectedMode = 2;

// The displays a window can open on: X11 or Wayland. SDL would otherwise
// fall back to its offscreen driver and "succeed" with nothing shown, or
// take the Linux console's graphics device over. Wayland is tried only
// where a session could be, as its probe complains on standard error
// otherwise. SDL_VIDEODRIVER still chooses any driver.
const char* WindowDrivers() {
  bool waylandPossible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  return waylandPossible ? "x11,wayland" : "x11";
}

constexpr char kTitle[] = "ellipse-envelope";

// Longest stretch spent inside SDL's event wait before the signal flags are
// looked at again.
constexpr int kWaitSliceMs = 50;

// Pixels compared and coloured in together.
constexpr int kRun = 8;
static_assert(kScreenWidth % kRun == 0);

// When the display does not say how often it refreshes.
constexpr int kDefaultRefreshHz = 60;

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's GL_RENDERER

using Clock = std::chrono::steady_clock;

// The largest whole factor at which the window fits the usable screen (1
// when it is unknown or smaller than the picture).
int FittingScale(const SDL_Rect* usable) {
  if (!usable) return 1;
  return std::max(1, std::min(usable->w / kScreenWidth, usable->h / kScreenHeight));
}

// Centred on the usable screen, but with the top-left corner kept on it
// (and so the title bar in reach) when the window is the larger.
int WindowPosition(const SDL_Rect* usable, bool vertical, int size) {
  if (!usable) return SDL_WINDOWPOS_CENTERED;
  int origin = vertical ? usable->y : usable->x, room = vertical ? usable->h : usable->w;
  return origin + std::max(0, (room - size) / 2);
}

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
    if (window_) CreateRenderer();
    if (renderer_) FitToWindow();
    if (!texture_) {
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
  // would be replaced before the screen could show it is skipped. The
  // pause counts from the call, so showing the frame takes nothing from the
  // pace.
  void Frame(const Raster& raster, double milliseconds) override {
    if (++frames_ == keyAfterFrames_)
      input_.Buffer(std::string(1, static_cast<char>(scriptedKey_)), false);
    auto start = Clock::now();
    auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double, std::milli>(milliseconds));
    if (start >= nextShow_) {
      Present(raster);
      nextShow_ += refreshInterval_;
      if (nextShow_ <= start) nextShow_ = start + refreshInterval_;  // fallen behind: start anew
    }
    for (;;) {
      HandlePendingEvents();
      if (Interrupted()) break;
      auto left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
      if (left <= 0) break;
      if (left >= 1)
        WaitForEvent(std::min(kWaitSliceMs, static_cast<int>(left)));
      else
        std::this_thread::sleep_until(deadline);  // SDL's wait counts whole milliseconds
    }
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

  void WaitInput(const Raster& raster, double milliseconds) override {
    Present(raster);
    HandlePendingEvents();
    if (input_.Waiting() || Interrupted()) return;
    WaitForEvent(std::max(1, static_cast<int>(std::min<double>(milliseconds, kWaitSliceMs))));
  }

  void ShowStatus(const std::string& status) override {
    if (window_) SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + status).c_str());
  }

  // The raster through the palette into the texture. The software
  // renderer's texture is plain memory that keeps what it was given, so
  // there only the runs of 8 pixels that changed since the last frame shown
  // are coloured in again: a frame of the animation changes a few thousand
  // pixels, not 300,000.
  void Present(const Raster& raster) override {
    if (!texture_) return;
    shown_ = &raster;
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
      Rgb c = raster.Shown(i);
      colours[i] = SDL_MapRGB(pixelFormat_, c.r, c.g, c.b);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    bool whole = !software_ || !textureHolds_ || raster.background != textureRaster_.background;
    const int k = textureScale_;
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint8_t* now = raster.pixels[y];
      const uint8_t* before = textureRaster_.pixels[y];
      if (!whole && std::memcmp(now, before, kScreenWidth) == 0) continue;
      for (int x0 = 0; x0 < kScreenWidth; x0 += kRun) {
        if (!whole && std::memcmp(now + x0, before + x0, kRun) == 0) continue;
        for (int i = 0; i < k; ++i) {
          auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                  (y * k + i) * pitch) + x0 * k;
          for (int x = x0; x < x0 + kRun; ++x, out += k) std::fill_n(out, k, colours[now[x]]);
        }
      }
    }
    SDL_UnlockTexture(texture_);
    if (software_) {
      textureRaster_ = raster;
      textureHolds_ = true;
    }
    ShowTexture();
  }

 private:
  bool Interrupted() const { return CloseRequested() || SignalPending(); }

  // The renderer SDL prefers, unless that is a GL drawing on the processor
  // (Mesa's llvmpipe: no graphics card, or a virtual X server): for this
  // picture that costs several times what SDL's own software renderer does,
  // drawing straight into the window's shared-memory image.
  void CreateRenderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && !std::getenv("SDL_RENDER_DRIVER") && DrawsOnProcessor(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (!renderer_) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) return;
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // In the window's own format the software renderer's copy is a plain one.
    uint32_t format = SDL_GetWindowPixelFormat(window_);
    if (!software_ || SDL_BYTESPERPIXEL(format) != 4) format = SDL_PIXELFORMAT_ARGB8888;
    pixelFormat_ = SDL_AllocFormat(format);
    if (!pixelFormat_) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }

  static bool DrawsOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
      return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
      if (std::strstr(name, soft)) return true;
    return false;
  }

  // Whole factors keep the pixels square and sharp; a window smaller than
  // the picture shrinks it rather than cutting it off. A graphics card
  // scales the 640 x 480 texture itself; for the software renderer the
  // texture is made at the whole factor, as widening pixels while they are
  // coloured in costs far less than SDL's general stretching.
  void FitToWindow() {
    clearNeeded_ = true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    int factor = std::min(w / kScreenWidth, h / kScreenHeight);
    int textureScale = software_ && factor > 1 ? factor : 1;
    if (!texture_ || textureScale != textureScale_) {
      if (texture_) SDL_DestroyTexture(texture_);
      textureScale_ = textureScale;
      textureHolds_ = false;
      texture_ = SDL_CreateTexture(renderer_, pixelFormat_->format, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth * textureScale_, kScreenHeight * textureScale_);
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);  // copied, never blended
      SDL_RenderSetLogicalSize(renderer_, kScreenWidth * textureScale_,
                               kScreenHeight * textureScale_);
      if (texture_ && shown_) Present(*shown_);
    }
    SDL_RenderSetIntegerScale(renderer_, factor >= 1 ? SDL_TRUE : SDL_FALSE);
  }

  // The software renderer draws into the window's own image, which keeps
  // the letterbox until the window's size changes; a graphics card's back
  // buffer must be cleared for every frame.
  void ShowTexture() {
    if (clearNeeded_ || !software_) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);  // the letterbox
      SDL_RenderClear(renderer_);
      clearNeeded_ = false;
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Sleeps in SDL's event wait (no busy loop) for at most `ms`, then acts on
  // what came; the callers look at the signal flags between waits.
  void WaitForEvent(int ms) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) Handle(event);
  }

  void HandlePendingEvents() {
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
            FitToWindow();
            [[fallthrough]];
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
            if (shown_ && texture_) ShowTexture();
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        clearNeeded_ = true;
        textureHolds_ = false;
        if (shown_ && texture_) Present(*shown_);
        break;
      case SDL_SYSWMEVENT:
        NoteWindowSystemEvent(event);
        break;
      default:
        input_.Handle(event, textureScale_);
        break;
    }
  }

  // The window goes at once; the video subsystem stays up until the
  // process ends. Shutting it down closes the X connection, which collects
  // any error still in flight about the window just destroyed, and Xlib's
  // default handler then ends the process with status 1. Over a connection
  // that was cut nothing is destroyed: SDL would wait for the server's
  // answer for ever, and the server has let go of it all already.
  void Destroy() {
    if (!XConnectionLost()) {
      if (texture_) SDL_DestroyTexture(texture_);
      if (renderer_) SDL_DestroyRenderer(renderer_);
      if (window_) SDL_DestroyWindow(window_);
    }
    if (pixelFormat_) SDL_FreeFormat(pixelFormat_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    pixelFormat_ = nullptr;
    shown_ = nullptr;
    input_.Clear();
  }

  int scale_;
  int keyAfterFrames_;  // > 0: the scripted key arrives once that many frames are complete
  int scriptedKey_;
  int frames_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_PixelFormat* pixelFormat_ = nullptr;  // the texture's
  bool software_ = false;                   // SDL's software renderer
  int textureScale_ = 1;                    // texture pixels per picture pixel
  bool clearNeeded_ = true;                 // the letterbox must be painted
  const Raster* shown_ = nullptr;  // the raster last shown, for redraws
  Raster textureRaster_;           // what the software renderer's texture holds
  bool textureHolds_ = false;      // ... once it holds anything
  Clock::time_point nextShow_;  // when the animation's next frame is shown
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
