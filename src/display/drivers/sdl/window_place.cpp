#include "display/drivers/sdl/window_place.h"

#include <algorithm>
#include <cstdlib>

#include "display/graphics.h"

// X11 or Wayland, else SDL "succeeds" offscreen or takes the console over;
// Wayland only where a session could be. SDL_VIDEODRIVER still chooses any.
const char* WindowDrivers() {
  bool waylandPossible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  return waylandPossible ? "x11,wayland" : "x11";
}

int FittingScale(const SDL_Rect* usable) {
  if (!usable) return 1;
  return std::max(1, std::min(usable->w / kScreenWidth, usable->h / kScreenHeight));
}

int WindowPosition(const SDL_Rect* usable, bool vertical, int size) {
  if (!usable) return SDL_WINDOWPOS_CENTERED;
  int origin = vertical ? usable->y : usable->x, room = vertical ? usable->h : usable->w;
  return origin + std::max(0, (room - size) / 2);
}
