// The save key: the picture on the screen, as a new PNG named by the time.
#include <cstdio>
#include <ctime>
#include <string>

#include "control/control.h"
#include "display/graphics.h"

namespace {

PictureSaver saver = nullptr;

std::string TimedStem() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stem[64];
  std::strftime(stem, sizeof stem, "ellipse-envelope-%Y%m%d-%H%M%S", &local);
  return stem;
}

}  // namespace

void UsePictureSaver(PictureSaver save) { saver = save; }

std::string SaveName(const std::string& stem, int attempt) {
  return attempt <= 1 ? stem + ".png" : stem + "-" + std::to_string(attempt) + ".png";
}

bool SavePicture(uint32_t shown) {
  if (!saver) return false;
  std::string name, error;
  if (saver(SurfaceShownPicture(shown), TimedStem(), SaveName, name, error)) {
    SurfaceShowStatus("saved " + name);
    ShowNotice("saved " + name);
    std::fprintf(stderr, "ellipse-envelope: saved the picture to %s\n", name.c_str());
  } else {
    SurfaceShowStatus("not saved: " + error);
    ShowNotice("not saved: " + error);
    std::fprintf(stderr, "ellipse-envelope: %s\n", error.c_str());
  }
  return true;
}
