// The in-memory driver: no window, nothing shown, nobody at the keys: every
// wait is answered at once with kNoUser (control's script then runs on).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/drivers/bootstrap.h"
#include "display/drivers/driver.h"

class MemoryDriver : public GraphicsDriver {
 public:
  // When false, Open fails as if no display were found.
  void SetDisplayPresent(bool present) { displayPresent_ = present; }

  // Keeps a copy of the picture at each frame and wait, as a screen would
  // show it, for ShownPicture (the surface's raster otherwise).
  void KeepShownPictures() { shown_ = std::make_unique<Raster>(); }

  int DelaysSeen() const { return frames_; }
  bool IsOpen() const { return open_; }

  bool Open() override;
  void Close() override { open_ = false; }
  void Frame(const Raster& raster, ChangesSince& changes, double milliseconds) override;
  void Present(const Raster& raster) override { Keep(raster); }
  bool PollEvent(Event& event, double waitMs) override {
    if (waitMs != 0) event = {.kind = Event::Kind::kNoUser};
    return waitMs != 0;
  }
  void ShowStatus(const std::string& status) override { status_ = status; }
  const std::string& Status() const { return status_; }
  void ShowOverlay(const Overlay& overlay) override {
    overlay_ = overlay;
    if (!overlay.notice.empty()) notices_.push_back(overlay.notice);
  }
  const Raster* ShownPicture(uint32_t) const override { return shown_.get(); }
  // The help's entries as one line, three spaces apart; empty: hidden.
  std::string Help() const;
  const Overlay& LastOverlay() const { return overlay_; }
  const std::vector<std::string>& Notices() const { return notices_; }  // every one given

 private:
  void Keep(const Raster& raster) {
    if (shown_) *shown_ = raster;
  }

  std::string status_;
  Overlay overlay_;
  std::vector<std::string> notices_;
  std::unique_ptr<Raster> shown_;
  int frames_ = 0;
  bool open_ = false;
  bool displayPresent_ = true;
};
