#include "web_backend.h"

#include <emscripten.h>

#include "display/console.h"
#include "web_page.h"

namespace {

constexpr int kKeyPollMs = 15;
// What stands for the detected adapter and its 640 x 480 16-colour mode.
constexpr int16_t kDetectedDriver = 9;
constexpr int16_t kDetectedMode = 2;

}  // namespace

bool WebBackend::Open(int16_t& driver, int16_t& mode) {
  driver = kDetectedDriver;
  mode = kDetectedMode;
  PageSetPhase("graphics");
  return true;
}

void WebBackend::Close() { PageSetPhase("console"); }

void WebBackend::Delay(const Raster& raster, int units) {
  PagePresent(raster);
  PageFrameDone(++delays_);
  // Always yield, even for a zero pause, so the page can draw and take keys.
  emscripten_sleep(static_cast<unsigned>(DelayMilliseconds(units)));
}

bool WebBackend::KeyPressed() { return ScriptedKeyDue() || pendingScanCode_ >= 0 || PageKeyWaiting(); }

int WebBackend::ReadKey(const Raster& raster) {
  PagePresent(raster);
  PageSetPhase("final");
  if (ScriptedKeyDue()) {
    scriptedKeyTaken_ = true;
    return ' ';
  }
  if (pendingScanCode_ >= 0) {
    int scan = pendingScanCode_;
    pendingScanCode_ = -1;
    return scan;
  }
  while (!PageKeyWaiting()) emscripten_sleep(kKeyPollMs);
  int key = PageTakeKey();
  if (key >= kNoCharacter) {
    pendingScanCode_ = key - kNoCharacter;
    return 0;
  }
  return key;
}
