#include "display/drivers/sdl/window_place.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "display/graphics.h"

// X11 or Wayland, else SDL "succeeds" offscreen or takes the console over;
// Wayland only where a session could be. SDL_VIDEODRIVER still chooses any.
const char* WindowDrivers() {
#ifdef _WIN32
  return "windows";
#else
  bool waylandPossible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  return waylandPossible ? "x11,wayland" : "x11";
#endif
}

SDL_Rect WindowedPlace(int scale) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    const int k = std::max(scale, 1);
    return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * k, kScreenHeight * k};
  }
  const int fitting = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));
  if (scale > fitting)
    std::fprintf(stderr, "ellipse-envelope: --scale %d does not fit the %d x %d screen; "
                 "using scale %d\n", scale, usable.w, usable.h, fitting);
  if (scale <= 0 || scale > fitting) scale = fitting;
  const int w = kScreenWidth * scale, h = kScreenHeight * scale;
  const int x = usable.x + std::max(0, (usable.w - w) / 2);
  return {x, usable.y + std::max(0, (usable.h - h) / 2), w, h};
}
