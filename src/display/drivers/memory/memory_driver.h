// The in-memory driver: no window, nothing shown. Keys come from a script:
// each scripted key arrives once a given number of frames have been
// delayed (one delay per animation frame). A key read with nothing left to
// come gives Esc, so a run without a keyboard always ends.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "display/drivers/bootstrap.h"
#include "display/drivers/driver.h"

class MemoryDriver : public GraphicsDriver {
 public:
  // Queues `key` to arrive after the `afterFrames`-th frame (0: waiting
  // from the start). Keys are kept in the order given.
  void ScheduleKey(int afterFrames, int key, bool shifted = false);
  // A drag of the pointer to picture pixel (x, y), after that many frames;
  // `held`: the button stays down after it, until a drag that lets go.
  void ScheduleDrag(int afterFrames, int x, int y = kScreenHeight / 2, bool held = false);
  // When false, Open fails as if no display were found.
  void SetDisplayPresent(bool present) { displayPresent_ = present; }

  // Keeps a copy of the picture at each frame and wait, as a screen would
  // show it, for ShownPicture (the surface's raster otherwise).
  void KeepShownPictures() { shown_ = std::make_unique<Raster>(); }

  int DelaysSeen() const { return frames_; }
  bool IsOpen() const { return open_; }

  bool Open(int16_t& driver, int16_t& mode) override;
  void Close() override;
  void Frame(const Raster& raster, ChangesSince& changes, double milliseconds) override;
  void Present(const Raster& raster) override { Keep(raster); }
  bool KeyWaiting() override;
  int WaitKey() override;
  bool LastKeyShifted() const override { return lastShifted_; }
  bool TakePointer(int& x, int& y) override;
  bool PointerHeld() const override { return pointerHeld_; }
  // Nothing happens in memory while it waits: the time until the next
  // scripted key or drag passes at once, and with nothing left to come an
  // Esc arrives, so a held animation always ends.
  void WaitInput(const Raster&, double) override;
  void ShowStatus(const std::string& status) override { status_ = status; }
  const std::string& Status() const { return status_; }
  void ShowOverlay(const Overlay& overlay) override;
  const Raster* ShownPicture() const override { return shown_.get(); }
  // The help's entries as one line, three spaces apart; empty: hidden.
  std::string Help() const;
  const Overlay& LastOverlay() const { return overlay_; }
  const std::vector<std::string>& Notices() const { return notices_; }  // every one given

 private:
  struct Scripted {
    int afterFrames;
    int key;  // or kNoKey for a drag to (x, y)
    bool shifted;
    int x, y;
    bool held;
  };
  std::deque<Scripted> script_;
  bool lastShifted_ = false;
  bool pointerHeld_ = false;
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

extern const DriverBootstrap kMemoryDriverBootstrap;
