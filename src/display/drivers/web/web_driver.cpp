#include "display/drivers/web/web_driver.h"

#include <emscripten.h>

#include <algorithm>

#include "display/drivers/web/web_page.h"

namespace {

constexpr int kKeyPollMs = 15;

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

// A frame to be shown waits for its time and is drawn at the display
// refresh then, with the changes of the frames skipped since the last one
// shown; the others go straight on. A frame shown always yields, even for
// a zero pause, so the page can draw and take keys.
void WebDriver::Frame(const Raster& raster, ChangesSince& changes, double milliseconds) {
  if (held_) PageShowHeld(held_ = false);
  changes_ = &changes;
  PageFrameDone(++frames_);
  double start;
  if (!showClock_.Take(emscripten_get_now(), milliseconds, start)) return;
  PageAwaitRefresh(start);
  Show(raster, changes.Take().pixels);
  sinceFrame_ = PixelBox();
  showClock_.Shown(start);
}

// A picture that stays (one the program waits on) is drawn at once. It is
// no frame: its changes are the box touched since the last one, drawn again
// with the next frame shown.
void WebDriver::Present(const Raster& raster) {
  sinceFrame_.Add(raster.touched);
  static const std::vector<Change> kNone;
  Show(raster, changes_ ? changes_->Take().pixels : kNone);
}

void WebDriver::Show(const Raster& raster, const std::vector<Change>& changes) {
  const PixelBox changed = canvas_.Update(raster, changes, sinceFrame_);
  PagePresent(canvas_.Rgba(), changed);
}

bool WebDriver::KeyWaiting() { return ScriptedKeyDue() || pendingScanCode_ >= 0 || PageKeyWaiting(); }

// The picture is final once the program waits for a key; a key taken
// while one is waiting (the key that froze the picture, or one an explorer
// reads while the animation runs) leaves the phase as it is.
int WebDriver::WaitKey() {
  if (ScriptedKeyDue()) {
    scriptedKeyTaken_ = true;
    return scriptedKey_;
  }
  if (pendingScanCode_ >= 0) {
    int scan = pendingScanCode_;
    pendingScanCode_ = -1;
    return scan;
  }
  if (!PageKeyWaiting()) PageSetPhase("final");
  while (!PageKeyWaiting()) emscripten_sleep(kKeyPollMs);
  int key = PageTakeKey();
  lastShifted_ = PageLastKeyShifted();
  if (key >= kNoCharacter) {
    pendingScanCode_ = key - kNoCharacter;
    return 0;
  }
  return key;
}

bool WebDriver::TakePointer(int& x, int& y) {
  if (!dragWaiting_ && !PageTakeDrag(dragX_, dragY_)) return false;
  dragWaiting_ = false;
  x = dragX_;
  y = dragY_;
  return true;
}

// The page gets to run (and to take keys and drags) only while the program
// sleeps, so the wait is slept in short stretches until input is there.
// Only a held frame waits here: the page is told, for its controls.
void WebDriver::WaitInput(const Raster& raster, double milliseconds) {
  if (!held_) PageShowHeld(held_ = true);
  Present(raster);
  if (!dragWaiting_) dragWaiting_ = PageTakeDrag(dragX_, dragY_);
  if (KeyWaiting() || dragWaiting_) return;
  emscripten_sleep(static_cast<unsigned>(std::min<double>(milliseconds, kKeyPollMs)));
}

void WebDriver::ShowStatus(const std::string& status) { PageShowStatus(status); }

void WebDriver::ShowOverlay(const Overlay& overlay) {
  std::string help;
  for (const std::string& entry : overlay.help) help += (help.empty() ? "" : "   ") + entry;
  PageShowHelp(help);
  PageShowOverlay(overlay.caption, overlay.captionAsked, overlay.notice, kNoticeMs);
}
