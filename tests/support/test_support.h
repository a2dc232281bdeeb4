// Shared test helpers: a fresh in-memory surface, and PNG files read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/extended.h"
#include "control/control.h"
#include "display/graphics.h"
#include "display/drivers/memory/memory_driver.h"

// A key without a character scheduled on control's script.
inline void ScriptScanKey(int frame, int scan, bool shifted = false) {
  ScriptEvent(frame, {.scan = static_cast<uint8_t>(scan), .shifted = shifted});
}

// Closes any open surface, installs `backend` and opens it; the backend
// stays owned by the surface.
GraphicsDriver& OpenSurface(std::unique_ptr<GraphicsDriver> backend);

// Closes any open surface, installs a new in-memory backend and opens it.
// The returned backend stays owned by the surface.
MemoryDriver& OpenMemorySurface();

// OpenMemorySurface, then the static scene for F2 = (f2x, f2y) as the
// program draws it before the animation, with no pause.
MemoryDriver& OpenScene(Extended f2x, Extended f2y = 0.0L);

// The figures a frame's wipe puts back (an ellipse, the director circle and
// the auxiliary circle) drawn as the surface's figure layer, and into `copy`
// on colour 0, as the layer holds them.
void DrawFigureLayer(Raster& copy);

// A recorder that keeps a copy of the surface at every pause.
class FrameGrabber : public SurfaceRecorder {
 public:
  explicit FrameGrabber(std::vector<std::unique_ptr<Raster>>& frames) : frames_(frames) {}
  void OnDelay(const Raster& raster, const FrameChanges&, double) override {
    frames_.push_back(std::make_unique<Raster>(raster));
  }
  bool OnFinal(const Raster&, const FrameChanges&, std::string&) override { return true; }

 private:
  std::vector<std::unique_ptr<Raster>>& frames_;
};

// Pixels (colour indexes) that differ between two rasters.
int CountDifferences(const Raster& a, const Raster& b);
int CountColour(const Raster& raster, uint8_t colour);

struct PngImage {
  int width = 0, height = 0;
  std::vector<uint8_t> indexes;  // one palette index per pixel, row-major
  std::vector<Rgb> palette;
  uint8_t At(int x, int y) const { return indexes[static_cast<size_t>(y) * width + x]; }
};

// Reads an 8-bit palette PNG; false when the file is missing or not one.
bool ReadPalettePng(const std::string& path, PngImage& image);
