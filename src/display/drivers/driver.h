// Shows the surface's raster and reports input as events, picked by name
// from a bootstrap table; never touches the console or ends the process.
#pragma once

#include <cstdint>
#include <string>

#include "display/graphics.h"
#include "display/keys.h"

class GraphicsDriver {
 public:
  virtual ~GraphicsDriver() = default;
  // Opens the display; false when there is none (InitGraph then fails without a word).
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // One frame of the animation: show `raster` (as often as the screen can),
  // then let `milliseconds` pass. `changes` tells what changed since they
  // were last taken, for a driver that takes them.
  virtual void Frame(const Raster& raster, ChangesSince& changes, double milliseconds) = 0;
  virtual bool TakesChanges() const { return false; }
  // Shows `raster` now, as it is.
  virtual void Present(const Raster& raster) = 0;
  // False when none came within `waitMs` or a signal cut the wait short.
  virtual bool PollEvent(Event& event, double waitMs) = 0;
  // A short status shown beside the picture (the window's title).
  virtual void ShowStatus(const std::string& /*status*/) {}
  // What lies over the picture from now on.
  virtual void ShowOverlay(const Overlay& /*overlay*/) {}
  // The picture the screen showed when the event stamped `shown` came,
  // without its overlay; null where the driver keeps none (the surface's
  // raster is then what is shown).
  virtual const Raster* ShownPicture(uint32_t /*shown*/) const { return nullptr; }
  // The picture takes the text screen's place while it is open.
  virtual bool HidesTextScreen() const { return false; }
};
