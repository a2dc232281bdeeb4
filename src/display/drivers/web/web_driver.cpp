#include "display/drivers/web/web_driver.h"

#include <emscripten.h>

#include "display/drivers/web/web_page.h"

namespace {

constexpr int kKeyPollMs = 15;
// What stands for the detected adapter and its 640 x 480 16-colour mode.
constexpr int16_t kDetectedDriver = 9;
constexpr int16_t kDetectedMode = 2;

bool Available() { return true; }

std::unique_ptr<GraphicsDriver> Create(const DriverSettings& settings) {
  return std::make_unique<WebDriver>(settings.keyAfterFrames, settings.scriptedKey);
}

}  // namespace

const DriverBootstrap kWebDriverBootstrap = {"web", Available, Create};

bool WebDriver::Open(int16_t& driver, int16_t& mode) {
  driver = kDetectedDriver;
  mode = kDetectedMode;
  PageSetPhase("graphics");
  return true;
}

void WebDriver::Close() { PageSetPhase("console"); }

void WebDriver::Frame(const Raster& raster, double milliseconds) {
  PagePresent(raster);
  PageFrameDone(++frames_);
  // Always yield, even for a zero pause, so the page can draw and take keys.
  emscripten_sleep(static_cast<unsigned>(milliseconds));
}

void WebDriver::Present(const Raster& raster) { PagePresent(raster); }

bool WebDriver::KeyWaiting() { return ScriptedKeyDue() || pendingScanCode_ >= 0 || PageKeyWaiting(); }

int WebDriver::WaitKey() {
  PageSetPhase("final");
  if (ScriptedKeyDue()) {
    scriptedKeyTaken_ = true;
    return scriptedKey_;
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
