#include "display/drivers/web/web_driver.h"

#include <emscripten.h>

#include <algorithm>

#include "display/drivers/web/web_page.h"

namespace {

constexpr int kKeyPollMs = 15;

std::unique_ptr<GraphicsDriver> Create(const DriverSettings&) { return std::make_unique<WebDriver>(); }

}  // namespace

const DriverBootstrap kWebDriverBootstrap = {"web", Create};

bool WebDriver::Open() {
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
  if (!showClock_.Schedule(emscripten_get_now(), milliseconds, start)) return;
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
  const PixelBox box = canvas_.Update(raster, changes, sinceFrame_);
  if (!box.Empty()) PagePresent(canvas_.Rgba(), box.left, box.top, box.right, box.bottom);
}

// The pointer first, then the keys, as the page took them.
bool WebDriver::PageEvent(Event& event) {
  event = {.kind = dragging_ ? Event::Kind::kMove : Event::Kind::kPress};
  if (const int at = PageTakeDrag(); at >= 0) {
    event.x = at / 1024;
    event.y = at % 1024;
    dragging_ = true;
    return true;
  }
  if (dragging_ && !PagePointerDown()) {
    event.kind = Event::Kind::kRelease;
    dragging_ = false;
    return true;
  }
  if (!PageKeyWaiting()) return false;
  event = {};
  const int key = PageNextKey(&event.shifted);
  (key >= kNoCharacter ? event.scan : event.character) = static_cast<uint8_t>(key % kNoCharacter);
  return true;
}

// The page takes input only while the program sleeps: waits go in stretches.
bool WebDriver::PollEvent(Event& event, double waitMs) {
  if (waitMs > 0 && !held_) PageShowHeld(held_ = true);
  if (PageEvent(event)) return true;
  if (waitMs == 0) return false;
  if (waitMs > 0) {
    emscripten_sleep(static_cast<unsigned>(std::min<double>(waitMs, kKeyPollMs)));
    return PageEvent(event);
  }
  PageSetPhase("final");
  while (!PageEvent(event)) emscripten_sleep(kKeyPollMs);
  return true;
}

void WebDriver::ShowStatus(const std::string& status) { PageShowStatus(status.c_str()); }

void WebDriver::ShowOverlay(const Overlay& overlay) {
  std::string help;
  for (const std::string& entry : overlay.help) help += (help.empty() ? "" : "   ") + entry;
  PageShowOverlay(help.c_str(), overlay.caption.c_str(), overlay.captionAsked, overlay.notice.c_str(),
                  kNoticeMs);
}
