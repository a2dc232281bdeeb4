// The save key: the picture on the screen, as a new PNG named by the time.
#include <cstdio>
#include <ctime>
#include <string>

#include "control/control.h"
#include "display/graphics.h"

namespace {

// Null until UsePictureSaver is called; until then SavePicture does nothing and returns false.
PictureSaver saver = nullptr;

// Local time to the second, so two saves within one second share a stem; the attempt number in
// SaveName tells them apart.
std::string TimedStem() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stem[64];
  std::strftime(stem, sizeof stem, "ellipse-envelope-%Y%m%d-%H%M%S", &local);
  return stem;
}

// "stem.png", then "stem-2.png"...
std::string SaveName(const std::string& stem, int attempt) {
  return attempt <= 1 ? stem + ".png" : stem + "-" + std::to_string(attempt) + ".png";
}

}  // namespace

void UsePictureSaver(PictureSaver save) { saver = save; }

// The result says whether there was a saver to call, not whether the picture was written: a failed
// save is reported and still returns true.
bool SavePicture(const Event& key) {
  if (!saver) return false;
  std::string name, error;
  const bool saved = saver(SurfaceShownPicture(key.shown), TimedStem(), SaveName, name, error);
  const std::string said = saved ? "saved " + name : "not saved: " + error;
  SurfaceShowStatus(said);
  ShowNotice(said);
  const std::string told = saved ? "saved the picture to " + name : error;
  std::fprintf(stderr, "ellipse-envelope: %s\n", told.c_str());
  return true;
}
