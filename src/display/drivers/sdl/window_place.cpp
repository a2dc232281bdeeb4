#include "display/drivers/sdl/window_place.h"

#include <algorithm>
#include <cstdlib>

#include "display/graphics.h"

// X11 or Wayland: SDL would otherwise fall back to its offscreen driver and
// "succeed" with nothing shown, or take the Linux console's graphics device
// over. Wayland is tried only where a session could be, as its probe
// complains on standard error otherwise. SDL_VIDEODRIVER still chooses any
// driver.
const char* WindowDrivers() {
#ifdef _WIN32
  return "windows";
#else
  bool waylandPossible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  return waylandPossible ? "x11,wayland" : "x11";
#endif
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
