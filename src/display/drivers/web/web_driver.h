// The surface on the page: the raster shown on the canvas at the frames
// the page shows and at every key wait, keys from the page's queue. Every
// wait sleeps through Asyncify, so the page keeps running while the
// program's loop blocks.
#pragma once

#include "display/drivers/bootstrap.h"
#include "display/drivers/driver.h"
#include "display/drivers/web/canvas_image.h"
#include "display/drivers/show_clock.h"
#include "display/drivers/web/web_page.h"

class WebDriver : public GraphicsDriver {
 public:
  // `keyAfterFrames` > 0: a key arrives once that many frames are
  // complete, as the headless run's --frames does.
  WebDriver(int keyAfterFrames, int scriptedKey)
      : keyAfterFrames_(keyAfterFrames), scriptedKey_(scriptedKey), showClock_(kShowIntervalMs) {}

  // The page shows the animation at every other refresh of a common
  // display, a film's rate: each picture shown costs the browser far more
  // than the program's frames, and that is what a laptop's battery pays for.
  static constexpr double kShowIntervalMs = 1000.0 / 30;

  bool Open(int16_t& driver, int16_t& mode) override;
  void Close() override;
  void Frame(const Raster& raster, ChangesSince& changes, double milliseconds) override;
  bool TakesChanges() const override { return true; }
  void Present(const Raster& raster) override;
  bool KeyWaiting() override;
  int WaitKey() override;
  bool LastKeyShifted() const override { return lastShifted_; }
  bool TakePointer(int& x, int& y) override;
  bool PointerHeld() const override { return PagePointerHeld(); }
  void WaitInput(const Raster& raster, double milliseconds) override;
  void ShowStatus(const std::string& status) override;
  // The page lays the overlay over the canvas, which keeps the picture
  // alone: its PNG is the picture shown.
  void ShowOverlay(const Overlay& overlay) override;
  // What the canvas shows: the frame drawn last (a key is read once the
  // next one is, so it may be one frame later than the key).
  const Raster* ShownPicture() const override { return canvas_.Shown(); }

 private:
  void Show(const Raster& raster, const std::vector<Change>& changes);
  bool ScriptedKeyDue() const {
    return keyAfterFrames_ > 0 && !scriptedKeyTaken_ && frames_ >= keyAfterFrames_;
  }

  int keyAfterFrames_;
  int scriptedKey_;
  int frames_ = 0;
  ShowClock showClock_;
  CanvasImage canvas_;  // the picture as the canvas shows it
  PixelBox sinceFrame_;          // what pictures drawn between frames touched
  ChangesSince* changes_ = nullptr;  // the surface's, once a frame came
  bool scriptedKeyTaken_ = false;
  int pendingScanCode_ = -1;
  bool lastShifted_ = false;
  bool held_ = false;  // the program waits on a held frame (WaitInput)
  bool dragWaiting_ = false;  // taken from the page, not yet by the program
  int dragX_ = 0, dragY_ = 0;
};

extern const DriverBootstrap kWebDriverBootstrap;
