// The surface on the page. Every wait sleeps through Asyncify, so the page
// keeps running while the program's loop blocks.
#pragma once

#include "display/drivers/bootstrap.h"
#include "display/drivers/driver.h"
#include "display/drivers/show_clock.h"
#include "display/drivers/web/canvas_image.h"

class WebDriver : public GraphicsDriver {
 public:
  // The page shows the animation at every other refresh of a common
  // display, a film's rate: each picture shown costs the browser far more
  // than the program's frames, and that is what a laptop's battery pays for.
  static constexpr double kShowIntervalMs = 1000.0 / 30;

  bool Open() override;
  void Close() override;
  void Frame(const Raster& raster, ChangesSince& changes, double milliseconds) override;
  bool TakesChanges() const override { return true; }
  void Present(const Raster& raster) override;
  // The page is told whether the wait is the final picture's or a held frame's.
  bool PollEvent(Event& event, double waitMs) override;
  void ShowStatus(const std::string& status) override;
  // The page lays the overlay over the canvas, which keeps the picture
  // alone: its PNG is the picture shown.
  void ShowOverlay(const Overlay& overlay) override;
  // What the canvas shows: the frame drawn last (a key is read once the
  // next one is, so it may be one frame later than the key).
  const Raster* ShownPicture(uint32_t) const override { return canvas_.Shown(); }

 private:
  void Show(const Raster& raster, const std::vector<Change>& changes);
  bool PageEvent(Event& event);

  int frames_ = 0;
  ShowClock showClock_{kShowIntervalMs};
  CanvasImage canvas_;  // the picture as the canvas shows it
  PixelBox sinceFrame_;              // what pictures drawn between frames touched
  ChangesSince* changes_ = nullptr;  // the surface's, once a frame came
  bool held_ = false;                // the program waits on a held frame
  bool dragging_ = false;            // a drag on the canvas goes on
};
