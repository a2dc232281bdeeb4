// The save key: the picture as it stands, as a PNG named by the time.
#include <cstdio>
#include <ctime>
#include <string>

#include "control/control.h"
#include "display/graphics.h"

namespace {

PictureSaver saver = nullptr;

// Whole seconds of local time: two saves within the same second ask for the same name.
std::string TimedName() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "ellipse-envelope-%Y%m%d-%H%M%S.png", &local);
  return name;
}

}  // namespace

void UsePictureSaver(PictureSaver save) { saver = save; }

// False means only that no saver is set; a failed save still returns true, its reason going to the
// status line and standard error.
bool SavePicture() {
  if (!saver) return false;
  const std::string name = TimedName();
  std::string error;
  if (saver(CurrentRaster(), name, error)) {
    SurfaceShowStatus("saved " + name);
    std::fprintf(stderr, "ellipse-envelope: saved the picture to %s\n", name.c_str());
  } else {
    SurfaceShowStatus("not saved: " + error);
    std::fprintf(stderr, "ellipse-envelope: %s\n", error.c_str());
  }
  return true;
}
