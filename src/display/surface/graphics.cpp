#include "display/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/process.h"
#include "display/drivers/driver.h"
#include "display/surface/frame_diff.h"
#include "display/surface/raster.h"

const Rgb kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

const Rgb kPaperPalette[16] = {
    {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0x0C, 0x69, 0x13}, {0x09, 0x4E, 0x4E},
    {0xDD, 0x19, 0x12}, {0x7C, 0x0E, 0x7C}, {0x69, 0x3A, 0x0C}, {0x64, 0x64, 0x64},
    {0x75, 0x75, 0x75}, {0x06, 0x26, 0x6F}, {0x06, 0x79, 0x3F}, {0x05, 0x58, 0x68},
    {0xA6, 0x47, 0x04}, {0x6F, 0x10, 0x8E}, {0x00, 0x00, 0x00}, {0x0F, 0x14, 0x2C},
};

namespace {

// What InitGraph reports for the adapter and mode, whichever driver it is.
constexpr int16_t kDetectedDriver = 9;
constexpr int16_t kDetectedMode = 2;

const Rgb* shownPalette = kPalette;

// Everything the surface holds while it is open, in one object: InitGraph
// clears the picture and the underlay and marks it all touched. Static
// storage, so that nothing can fail before main; its layers start as zero
// pages and only the ones drawn into are ever touched.
struct Surface {
  Raster raster;
  bool initialised = false;
  bool opened = false;  // once opened, the raster needs emptying at the next opening
  uint8_t colour = kWhite;
  Raster underlay;            // the trace's: drawn into only when tracing
  bool underlayUsed = false;  // something was drawn into it since it was last emptied
  Raster figureLayer;         // see BeginFigureLayer
  bool drawingFigureLayer = false;
  bool figureLayerHeld = false;
  ChangeFinder changes;    // the frame before, for what each frame changed
};

Surface surface;

const FrameChanges& FindChanges(const PixelBox& touched) {
  return surface.changes.Find(surface.raster, touched);
}

// The recorders that watch the surface for file export.
std::vector<std::unique_ptr<SurfaceRecorder>> recorders;
bool finalRecorded = false;
bool changesTaken = false;    // by a recorder
std::string exportName;       // the first recorder's file
std::string recorderFailure;  // why a recorder was given up, for the end
const FrameChanges kUnseen;   // for the recorders when none takes changes

bool Recording() { return !recorders.empty(); }

// Memory ran out inside a recorder: it is given up at once, which removes
// its half-written file and frees what it held; the others and the run go
// on, and its end reports the export as failed.
template <class Step>
void EachRecorder(Step step) {
  for (auto& recorder : recorders) {
    try {
      if (recorder) step(*recorder);
    } catch (const std::bad_alloc&) {
      const std::string name = recorder->FileName();
      recorder.reset();
      if (recorderFailure.empty()) recorderFailure = "cannot write " + name + ": out of memory";
    }
  }
}

void TellRecorders(const Figure& figure) {
  EachRecorder([&](SurfaceRecorder& recorder) { recorder.OnFigure(figure); });
}

// The driver's changes: where a recorder takes each frame's, those since
// the driver last took them; else worked out over `touched` when it takes them.
struct DriverChanges final : ChangesSince {
  PixelBox touched;
  FrameChanges frames;
  bool taken = false;

  const FrameChanges& Take() override {
    if (!changesTaken) return FindChanges(std::exchange(touched, PixelBox()));
    taken = true;
    return frames;
  }
  void Add(const FrameChanges& changes) {
    if (std::exchange(taken, false)) frames = FrameChanges();
    frames.pixels.insert(frames.pixels.end(), changes.pixels.begin(), changes.pixels.end());
    frames.box.Add(changes.box);
  }
};

DriverChanges driverChanges;
std::unique_ptr<GraphicsDriver> driver;  // installed before the run

void RequireInit() {
  if (surface.initialised) return;
  std::fflush(stdout);
  std::printf("BGI Error: Graphics not initialized (use InitGraph)\n");
  EndProcess(kGraphicsNotInitialisedStatus);
}

// Marks, for a moment, the pixels that a figure drawn in colour 0 covers
// while the underlay is put back on them. Never a colour index.
constexpr uint8_t kUncovered = 0x10;

// The rectangle a figure can touch, clipped to the screen.
PixelBox Clip(int left, int top, int right, int bottom) {
  PixelBox box;
  if (left <= right && top <= bottom) box.Add(left, top, right, bottom);
  return box;
}

// Draws a figure on the open surface with `plot(raster, colour)`. In colour
// 0 over a used underlay the figure is drawn as marks first, and every mark
// inside its box then takes the underlay's pixel: the same pixels as a plain
// wipe, so nothing but what the wipe uncovers is touched.
template <class Plot>
void Draw(uint8_t colour, const PixelBox& box, Plot plot) {
  RequireInit();
  Surface& s = surface;
  Raster& raster = s.raster;
  raster.touched.Add(box);
  if (s.drawingFigureLayer) plot(s.figureLayer, colour);
  if (colour != kBlack || !s.underlayUsed) {
    plot(raster, colour);
    return;
  }
  plot(raster, kUncovered);
  if (box.Empty()) return;
  const size_t width = static_cast<size_t>(box.right - box.left + 1);
  for (int y = box.top; y <= box.bottom; ++y) {
    uint8_t* row = raster.pixels[y];
    const uint8_t* below = s.underlay.pixels[y];
    uint8_t* at = row + box.left;
    uint8_t* end = at + width;
    while (at < end) {
      at = static_cast<uint8_t*>(std::memchr(at, kUncovered, static_cast<size_t>(end - at)));
      if (!at) break;
      *at = below[at - row];
      ++at;
    }
  }
}

using Kind = Figure::Kind;

// Keeps the low four bits, so 17 becomes 1 and -1 becomes 15. Every stored index thus fits
// kPalette and stays below kUncovered.
uint8_t ColourIndex(int colour) { return static_cast<uint8_t>(colour & 15); }

void ClearUnderlay() {
  if (!surface.underlayUsed) return;
  FillRaster(surface.underlay, kBlack);
  surface.underlayUsed = false;
}

}  // namespace

const Rgb* ShownPalette() { return shownPalette; }
void UsePaperPalette(bool paper) { shownPalette = paper ? kPaperPalette : kPalette; }

void UseGraphicsDriver(std::unique_ptr<GraphicsDriver> newDriver) { driver = std::move(newDriver); }

void AddSurfaceRecorder(std::unique_ptr<SurfaceRecorder> recorder) {
  if (recorders.empty()) exportName = recorder->FileName();
  changesTaken = changesTaken || recorder->TakesChanges();
  recorders.push_back(std::move(recorder));
}

void ClearSurfaceRecorders() {
  recorders.clear();
  exportName.clear();
  recorderFailure.clear();
  finalRecorded = changesTaken = false;
}

bool Figure::SameShape(const Figure& other) const {
  return kind == other.kind && beneath == other.beneath && x1 == other.x1 && y1 == other.y1 &&
         x2 == other.x2 && y2 == other.y2 && xRadius == other.xRadius &&
         yRadius == other.yRadius && startAngle == other.startAngle &&
         endAngle == other.endAngle && focusX == other.focusX && focusY == other.focusY &&
         text == other.text;
}

// The driver path is the caller's: nothing is loaded from files.
void InitGraph(int16_t& graphDriver, int16_t& graphMode, const std::string& /*driverPath*/) {
  if (surface.initialised || !driver || !driver->Open()) return;
  graphDriver = kDetectedDriver;
  graphMode = kDetectedMode;
  Surface& s = surface;
  if (s.opened)
    FillRaster(s.raster, kBlack);
  else
    AtCleanup(CloseGraph);  // a window never outlives the process
  ClearUnderlay();
  s.opened = s.initialised = true;
  s.colour = kWhite;
  s.raster.background = kBlack;
  s.raster.touched.Whole();
  driverChanges = DriverChanges();
}

void SetBkColor(int colour) {
  RequireInit();
  surface.raster.background = ColourIndex(colour);
  surface.raster.touched.Whole();
}

void ClearDevice() {
  RequireInit();
  Surface& s = surface;
  FillRaster(s.raster, kBlack);
  s.raster.touched.Whole();
  ClearUnderlay();
  s.figureLayerHeld = false;
  if (s.drawingFigureLayer) FillRaster(s.figureLayer, kBlack);
  TellRecorders({.kind = Kind::kClear, .colour = kBlack});
}

void SetColor(int colour) {
  RequireInit();
  surface.colour = ColourIndex(colour);
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const uint8_t colour = surface.colour;
  Draw(colour, Clip(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)),
       [&](Raster& r, uint8_t c) { PlotLine(r, x1, y1, x2, y2, c); });
  if (Recording())
    TellRecorders({.kind = Kind::kLine, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .colour = colour});
}

void Circle(int16_t x, int16_t y, uint16_t radius) {
  const uint8_t colour = surface.colour;
  Draw(colour, Clip(x - radius, y - radius, x + radius, y + radius),
       [&](Raster& r, uint8_t c) { PlotCircle(r, x, y, radius, c); });
  if (Recording())
    TellRecorders({.kind = Kind::kCircle, .x1 = x, .y1 = y, .xRadius = radius, .colour = colour});
}

void Ellipse(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t xRadius,
             uint16_t yRadius) {
  const uint8_t colour = surface.colour;
  Draw(colour, Clip(x - xRadius, y - yRadius, x + xRadius, y + yRadius),
       [&](Raster& r, uint8_t c) {
         PlotEllipse(r, x, y, startAngle, endAngle, xRadius, yRadius, c);
       });
  if (Recording())
    TellRecorders({.kind = Kind::kEllipse, .x1 = x, .y1 = y, .xRadius = xRadius, .yRadius = yRadius,
                   .startAngle = startAngle, .endAngle = endAngle, .colour = colour});
}

void PutPixel(int16_t x, int16_t y, int colour) {
  Draw(ColourIndex(colour), Clip(x, y, x, y),
       [&](Raster& r, uint8_t c) { PlotPixel(r, x, y, c); });
  if (Recording())
    TellRecorders({.kind = Kind::kPixel, .x1 = x, .y1 = y, .colour = ColourIndex(colour)});
}

void OutTextXY(int16_t x, int16_t y, const std::string& text) {
  const uint8_t colour = surface.colour;
  Draw(colour, Clip(x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 7),
       [&](Raster& r, uint8_t c) { PlotText(r, x, y, text, c); });
  if (Recording())
    TellRecorders({.kind = Kind::kText, .x1 = x, .y1 = y, .colour = colour, .text = text});
}

void Conic(int16_t x1, int16_t y1, double x2, double y2, uint16_t axis) {
  const uint8_t colour = surface.colour;
  Draw(colour, ConicBox(x1, y1, x2, y2, axis),
       [&](Raster& r, uint8_t c) { PlotConic(r, x1, y1, x2, y2, axis, c); });
  if (Recording())
    TellRecorders({.kind = Kind::kConic, .x1 = x1, .y1 = y1, .xRadius = axis, .focusX = x2,
                   .focusY = y2, .colour = colour});
}

void Parabola(double x, double y, int16_t directrixY) {
  const uint8_t colour = surface.colour;
  Draw(colour, ParabolaBox(y, directrixY),
       [&](Raster& r, uint8_t c) { PlotParabola(r, x, y, directrixY, c); });
  if (Recording())
    TellRecorders({.kind = Kind::kParabola, .y2 = directrixY, .focusX = x, .focusY = y,
                   .colour = colour});
}

void UnderlayLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour) {
  RequireInit();
  PlotLine(surface.underlay, x1, y1, x2, y2, ColourIndex(colour));
  surface.underlayUsed = true;
  if (Recording())
    TellRecorders({.kind = Kind::kLine, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2,
                   .colour = ColourIndex(colour), .beneath = true});
}

void BeginFigureLayer() {
  RequireInit();
  FillRaster(surface.figureLayer, kBlack);
  surface.drawingFigureLayer = true;
  surface.figureLayerHeld = false;
}

void EndFigureLayer() {
  surface.figureLayerHeld = surface.drawingFigureLayer;
  surface.drawingFigureLayer = false;
}

bool FigureLayerHeld() { return surface.figureLayerHeld; }

// Told to the recorders as the colour-0 line it stands for.
void RestoreLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireInit();
  Surface& s = surface;
  CopyLine(s.raster, s.figureLayer, x1, y1, x2, y2, s.underlayUsed ? &s.underlay : nullptr);
  surface.raster.touched.Add(x1, y1, x2, y2);
  if (Recording())
    TellRecorders({.kind = Kind::kLine, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .colour = kBlack});
}

// Told to the recorders as the colour-0 text it stands for.
void RestoreText(int16_t x, int16_t y, const std::string& text) {
  RequireInit();
  Surface& s = surface;
  CopyText(s.raster, s.figureLayer, x, y, text, s.underlayUsed ? &s.underlay : nullptr);
  surface.raster.touched.Add(x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 7);
  if (Recording())
    TellRecorders({.kind = Kind::kText, .x1 = x, .y1 = y, .colour = kBlack, .text = text});
}

void CloseGraph() {
  if (!surface.initialised) return;
  surface.initialised = false;
  surface.drawingFigureLayer = surface.figureLayerHeld = false;
  driver->Close();
}

bool GraphicsOpen() { return surface.initialised; }
const Raster& CurrentRaster() { return surface.raster; }
int CurrentColor() { return surface.colour; }

// The changes are worked out only for those who take them: each frame's
// for the recorders, and otherwise only the frames the driver shows.
void SurfaceDelay(double milliseconds) {
  Raster& raster = surface.raster;
  const FrameChanges& changes = changesTaken ? FindChanges(raster.touched) : kUnseen;
  EachRecorder([&](SurfaceRecorder& recorder) { recorder.OnDelay(raster, changes, milliseconds); });
  if (!changesTaken)
    driverChanges.touched.Add(raster.touched);
  else if (driver->TakesChanges())
    driverChanges.Add(changes);
  driver->Frame(raster, driverChanges, milliseconds);
  raster.touched = PixelBox();
}

bool SurfacePollEvent(Event& event, double waitMs) {
  if (!surface.initialised) return false;
  // A key already there leaves the screen as it was (the frame shown, not
  // the wipe after it).
  if (driver->PollEvent(event, 0)) return true;
  if (waitMs == 0) return false;
  driver->Present(surface.raster);
  return driver->PollEvent(event, waitMs);
}

void SurfaceShowStatus(const std::string& status) {
  if (surface.initialised) driver->ShowStatus(status);
}

void SurfaceShowOverlay(const Overlay& overlay) {
  if (surface.initialised) driver->ShowOverlay(overlay);
}

const Raster& SurfaceShownPicture(uint32_t shown) {
  const Raster* picture = surface.initialised ? driver->ShownPicture(shown) : nullptr;
  return picture ? *picture : surface.raster;
}

bool SurfaceHidesTextScreen() { return surface.initialised && driver->HidesTextScreen(); }

bool RecordFinalPicture(std::string& error) {
  finalRecorded = true;
  const FrameChanges& changes = changesTaken ? FindChanges(surface.raster.touched) : kUnseen;
  bool written = true;  // the recorders after a failed one are not asked
  EachRecorder([&](SurfaceRecorder& recorder) {
    written = written && recorder.OnFinal(surface.raster, changes, error);
  });
  if (written && !recorderFailure.empty()) error = recorderFailure;
  return written && recorderFailure.empty();
}

std::string UnwrittenExport() {
  if (finalRecorded || recorders.empty()) return {};
  return exportName.empty() ? "the export" : exportName;
}
