// Stands in for SDL_SetWindowFullscreen in a program under test: each request
// adds a line to the file that ELLIPSE_FULLSCREEN_REQUESTS names, then goes
// on to SDL's own.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" int SDL_SetWindowFullscreen(void* window, unsigned flags) {
  if (const char* path = std::getenv("ELLIPSE_FULLSCREEN_REQUESTS")) {
    if (FILE* file = std::fopen(path, "a")) {
      std::fputs("request\n", file);
      std::fclose(file);
    }
  }
  // SDL is loaded by the window's module, outside the preloaded scope.
  using Real = int (*)(void*, unsigned);
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  auto real = sdl ? reinterpret_cast<Real>(dlsym(sdl, "SDL_SetWindowFullscreen")) : nullptr;
  return real ? real(window, flags) : -1;
}
