// What shows the surface's raster and supplies the keys while the surface
// is open: one small interface, as a video driver has, with a bootstrap
// table (bootstrap.h) from which the program picks one by name. A driver
// only shows, waits and reports: it never touches the text console and
// never ends the process. A break, an ending signal or the window's close
// button cut its waits short, and the caller acts on them.
#pragma once

#include <cstdint>
#include <string>

#include "display/graphics.h"

// What Open reports for the adapter it stands for and its 640 x 480
// 16-colour mode, whichever driver it is.
constexpr int16_t kDetectedDriver = 9;
constexpr int16_t kDetectedMode = 2;

class GraphicsDriver {
 public:
  virtual ~GraphicsDriver() = default;
  // Opens the display and reports what stands for the adapter and mode;
  // false when there is no display (InitGraph then fails without a word).
  virtual bool Open(int16_t& driver, int16_t& mode) = 0;
  virtual void Close() = 0;
  // One frame of the animation: show `raster` (as often as the screen can),
  // then let `milliseconds` pass. `changes` tells what changed since they
  // were last taken, for a driver that takes them.
  virtual void Frame(const Raster& raster, ChangesSince& changes, double milliseconds) = 0;
  virtual bool TakesChanges() const { return false; }
  // Shows `raster` now, as it is.
  virtual void Present(const Raster& raster) = 0;
  // The keyboard while the surface is open: a key byte, or for a key
  // without a character 0 and then its scan code.
  virtual bool KeyWaiting() = 0;
  virtual int WaitKey() = 0;  // blocks; kNoKey (graphics.h) when cut short
  // Shift was held down for the key last given by WaitKey (for a key
  // without a character, both its bytes).
  virtual bool LastKeyShifted() const { return false; }
  // Where the pointer was dragged to, in picture pixels, when it was
  // pressed or moved with a button (or a finger) down since the last call;
  // a press is reported on its own, before the moves after it.
  virtual bool TakePointer(int& /*x*/, int& /*y*/) { return false; }
  // A button (or a finger) is down on the picture now: the drag goes on.
  virtual bool PointerHeld() const { return false; }
  // Shows `raster`, then waits at most `milliseconds` for input (a key or
  // the pointer); returns early when some comes or the wait is cut short.
  virtual void WaitInput(const Raster& raster, double /*milliseconds*/) { Present(raster); }
  // A short status shown beside the picture (the window's title).
  virtual void ShowStatus(const std::string& /*status*/) {}
  // What lies over the picture from now on.
  virtual void ShowOverlay(const Overlay& /*overlay*/) {}
  // The picture the screen shows now, without its overlay; null where the
  // driver keeps none (the surface's raster is then what is shown).
  virtual const Raster* ShownPicture() const { return nullptr; }
  // The user asked to close the window.
  virtual bool CloseRequested() const { return false; }
  // The picture takes the text screen's place while it is open.
  virtual bool HidesTextScreen() const { return false; }
};
