// The window's own surface is kept beside SDL's renderer: without a graphics card the renderer costs many times the processor time.
#include "display/drivers/sdl/sdl_present.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's GL_RENDERER

// A GL that draws on the processor (Mesa's llvmpipe) costs more than writing
// into the window's own image does.
bool DrawsOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  auto says = [&](const char* soft) { return name && std::strstr(name, soft); };
  return says("llvmpipe") || says("softpipe") || says("Software Rasterizer") || says("SWR");
}

// Rounding down: a point left of or above the picture never lands on it.
int FloorDivide(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The largest picture of the picture's aspect that a w x h window holds.
void Filling(int w, int h, int& shownW, int& shownH) {
  shownW = static_cast<int>(std::min<int64_t>(w, int64_t{h} * kScreenWidth / kScreenHeight));
  shownH = static_cast<int>(std::min<int64_t>(h, int64_t{w} * kScreenHeight / kScreenWidth));
}

// The whole factor that shows the picture `shownW` wide, or 0.
int WholeFactor(int shownW, int shownH) {
  const int k = shownW / kScreenWidth;
  return k > 0 && shownW == k * kScreenWidth && shownH == k * kScreenHeight ? k : 0;
}

}  // namespace

bool SdlPresenter::Open(SDL_Window* window) {
  window_ = window;
  if (OpenRenderer() || OpenSurface()) return true;
  Close();
  return false;
}

// SDL's preferred renderer, kept with a graphics card behind it or named by SDL_RENDER_DRIVER.
bool SdlPresenter::OpenRenderer() {
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return false;
  if (std::getenv("SDL_RENDER_DRIVER") || !DrawsOnProcessor(renderer_)) {
    format_ = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (!format_ || !texture_) {  // the renderer goes, so that the window's surface can be had
    Close();
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);  // copied, never blended
  SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);  // the letterbox
  argb_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  Fit();
  return true;
}

// The window's own image (on X11 shared memory the server reads), no renderer between.
bool SdlPresenter::OpenSurface() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Fit();
  if (!surface_) return false;
  if (surface_->format->BytesPerPixel != 4) {
    SDL_SetError("the window's pixels are not 32 bits");
    return false;
  }
  format_ = SDL_AllocFormat(surface_->format->format);
  return format_ != nullptr;
}

void SdlPresenter::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  Forget();
}

void SdlPresenter::Forget() {
  if (format_) SDL_FreeFormat(format_);
  texture_ = nullptr;
  renderer_ = nullptr;
  format_ = nullptr;
  surface_ = nullptr;  // the window's own: goes with the window
  last_ = nullptr;
}

// A renderer's logical size already gives them in picture pixels.
void SdlPresenter::ToPicture(int& x, int& y) const {
  if (!surface_ || shownW_ <= 0 || shownH_ <= 0) return;
  x = FloorDivide((x - left_) * kScreenWidth, shownW_);
  y = FloorDivide((y - top_) * kScreenHeight, shownH_);
}

void SdlPresenter::SetFill(bool fill) {
  fill_ = fill;
  Refit();
}

// Whole factors keep the pixels square and sharp; a smaller window shrinks the
// picture rather than cutting it off; filling, whole only where that fills,
// else smoothly.
void SdlPresenter::Fit() {
  whole_ = true;
  if (renderer_) {
    int w = 0, h = 0, shownW = 0, shownH = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    Filling(w, h, shownW, shownH);
    const bool fits = w >= kScreenWidth && h >= kScreenHeight;
    const bool smooth = fill_ && WholeFactor(shownW, shownH) == 0;
    SDL_RenderSetIntegerScale(renderer_, fits && !fill_ ? SDL_TRUE : SDL_FALSE);
    SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return;
  }
  surface_ = SDL_GetWindowSurface(window_);  // a new one after every resize
  if (!surface_) return;
  const int w = surface_->w, h = surface_->h;
  Filling(w, h, shownW_, shownH_);
  if (fill_) {
    scale_ = WholeFactor(shownW_, shownH_);
  } else {
    scale_ = std::min(w / kScreenWidth, h / kScreenHeight);
    if (scale_ > 0) shownW_ = kScreenWidth * scale_, shownH_ = kScreenHeight * scale_;
  }
  smooth_ = fill_ && scale_ == 0 && shownW_ > 0 && shownH_ > 0;
  if (smooth_) smoothScale_.Resize(kScreenWidth, kScreenHeight, shownW_, shownH_);
  argb_.assign(smooth_ ? static_cast<size_t>(kScreenWidth) * kScreenHeight : 0, 0);
  left_ = (w - shownW_) / 2;
  top_ = (h - shownH_) / 2;
}

void SdlPresenter::Refit() {
  if (!format_) return;
  Fit();
  if (!last_) return;
  Write(*last_, {}, PixelBox());
  Hand();
}

void SdlPresenter::Repaint() {
  if (!last_) return;
  if (surface_) {
    SDL_UpdateWindowSurface(window_);
  } else if (renderer_) {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }
}

// The frames' changes written where they show and their tiles marked; in
// `area` (no frame's: a picture shown between frames) only the pixels the
// window does not show already, since reading the window's pixels back
// costs more than writing the few changes blind.
void SdlPresenter::Write(const Raster& raster, const std::vector<Change>& changes,
                         const PixelBox& area) {
  if (!format_ || (!surface_ && !renderer_)) return;
  last_ = &raster;
  if (whole_ || raster.background != background_ || (surface_ && scale_ == 0 && !smooth_)) {
    PaintAll(raster);
    return;
  }
  if (changes.empty() && area.Empty()) return;
  const bool locked = surface_ && SDL_MUSTLOCK(surface_);
  if (locked && SDL_LockSurface(surface_) != 0) return;
  const bool staged = renderer_ || smooth_;
  uint32_t* argb = argb_.data();
  auto* base = surface_ ? static_cast<uint8_t*>(surface_->pixels) : nullptr;
  const int k = staged ? 1 : scale_, pitch = surface_ ? surface_->pitch : 0;
  const int left = left_, top = top_;
  auto put = [&](int x, int y, bool unlessShown) {
    const uint32_t colour = colours_[raster.pixels[y][x]];
    uint32_t* out = staged ? argb + y * kScreenWidth + x
                           : reinterpret_cast<uint32_t*>(base + (top + y * k) * pitch) + left + x * k;
    if (unlessShown && *out == colour) return;
    for (int i = 0; i < k; ++i)
      std::fill_n(reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + i * pitch), k, colour);
    tiles_.Mark(x, y);
  };
  for (const Change& c : changes) put(c.x, c.y, false);
  for (int y = area.top; y <= area.bottom; ++y)
    for (int x = area.left; x <= area.right; ++x) put(x, y, true);
  if (locked) SDL_UnlockSurface(surface_);
}

// Every pixel, and the letterbox round the picture.
void SdlPresenter::PaintAll(const Raster& raster) {
  whole_ = false;
  paintedAll_ = true;
  background_ = raster.background;
  colours_ = raster.Colours([&](Rgb c) { return SDL_MapRGB(format_, c.r, c.g, c.b); });
  const uint8_t* indexes = raster.pixels[0];
  if (!argb_.empty())
    std::transform(indexes, indexes + kScreenWidth * kScreenHeight, argb_.begin(),
                   [&](uint8_t index) { return colours_[index]; });
  if (renderer_) return;
  const bool locked = SDL_MUSTLOCK(surface_);
  if (locked && SDL_LockSurface(surface_) != 0) return;
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(format_, 0, 0, 0));  // the letterbox
  auto* base = static_cast<uint8_t*>(surface_->pixels);
  if (smooth_) {
    auto* corner = reinterpret_cast<uint32_t*>(base + top_ * surface_->pitch) + left_;
    smoothScale_.Scale(argb_.data(), {0, 0, shownW_ - 1, shownH_ - 1}, corner, surface_->pitch / 4);
  } else if (scale_ > 0) {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int i = 0; i < scale_; ++i)
        WidenRow(raster.pixels[y], kScreenWidth, scale_,
                 reinterpret_cast<uint32_t*>(base + (top_ + y * scale_ + i) * surface_->pitch) + left_,
                 [&](uint8_t index) { return colours_[index]; });
  } else {  // shrunk: the nearest picture pixel for each window pixel
    for (int y = 0; y < shownH_; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(base + (top_ + y) * surface_->pitch) + left_;
      const uint8_t* row = raster.pixels[y * kScreenHeight / shownH_];
      for (int x = 0; x < shownW_; ++x) out[x] = colours_[row[x * kScreenWidth / shownW_]];
    }
  }
  if (locked) SDL_UnlockSurface(surface_);
}

// What was written to the display: everything after a whole paint, else
// the marked tiles, a run of them along a row at a time.
void SdlPresenter::Hand() {
  if (!format_ || (!surface_ && !renderer_)) return;
  const std::vector<PixelBox>& runs = tiles_.TakeRuns();
  if (renderer_) {  // the rectangle round the changed tiles into the texture
    PixelBox all;
    for (const PixelBox& run : runs) all.Add(run);
    if (std::exchange(paintedAll_, false)) all.Whole();
    if (all.Empty()) return;
    SDL_Rect box = {all.left, all.top, all.Width(), all.Height()};
    SDL_UpdateTexture(texture_, &box, &argb_[static_cast<size_t>(all.top) * kScreenWidth + all.left],
                      kScreenWidth * 4);
    Repaint();
    return;
  }
  if (std::exchange(paintedAll_, false)) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (runs.empty()) return;
  rects_.clear();
  if (smooth_) {
    HandSmoothTiles(runs);
  } else {
    for (const PixelBox& run : runs)
      rects_.push_back({left_ + run.left * scale_, top_ + run.top * scale_, run.Width() * scale_,
                        run.Height() * scale_});
  }
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

// Scaled smoothly, a changed tile changes the window's pixels that mix any
// of its pixels: those are scaled anew, and handed over.
void SdlPresenter::HandSmoothTiles(const std::vector<PixelBox>& runs) {
  const bool locked = SDL_MUSTLOCK(surface_);
  if (locked && SDL_LockSurface(surface_) != 0) return;
  auto* corner = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) +
                                             top_ * surface_->pitch) + left_;
  for (const PixelBox& run : runs) {
    const PixelBox part = smoothScale_.Covering(run);
    if (part.Empty()) continue;
    smoothScale_.Scale(argb_.data(), part, corner, surface_->pitch / 4);
    rects_.push_back({left_ + part.left, top_ + part.top, part.Width(), part.Height()});
  }
  if (locked) SDL_UnlockSurface(surface_);
}
