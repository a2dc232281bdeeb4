// The graphics surface: one 640 x 480 raster of 16 colour indexes, drawn on
// by the operations below and shown by a driver (a window, the page, or
// nothing at all for headless runs and tests; see drivers/driver.h). Every
// figure is drawn by setting its pixels to the current colour, so the same
// figure drawn again in colour 0 is gone.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/colours.h"
#include "common/exit_status.h"

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct Rgb {
  uint8_t r, g, b;
};

// The standard 16-colour palette.
extern const Rgb kPalette[16];
// The same indexes on paper: white for the background, dark inks apart in
// print and in greyscale for the figures, the curve's (yellow's) the
// strongest.
extern const Rgb kPaperPalette[16];
// The palette every picture is shown in, on the screen and in every export:
// kPalette unless UsePaperPalette chose the paper one.
const Rgb* ShownPalette();
void UsePaperPalette(bool paper);

// A rectangle of pixels, both corners included; empty when right < left.
struct PixelBox {
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;

  bool Empty() const { return right < left; }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  // Grows to hold the rectangle from (x1, y1) to (x2, y2), in any order,
  // as far as it lies on the screen.
  void Add(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, kScreenWidth - 1), y2 = std::min(y2, kScreenHeight - 1);
    if (x1 > x2 || y1 > y2) return;
    left = std::min(left, x1), top = std::min(top, y1);
    right = std::max(right, x2), bottom = std::max(bottom, y2);
  }
  void Add(const PixelBox& other) {
    if (!other.Empty()) Add(other.left, other.top, other.right, other.bottom);
  }
  void Whole() { *this = {0, 0, kScreenWidth - 1, kScreenHeight - 1}; }
};

struct Raster {
  uint8_t pixels[kScreenHeight][kScreenWidth];
  uint8_t background;  // the colour that index 0 shows (SetBkColor)
  // Every pixel that changed, or may have, since the last frame's delay
  // (the whole screen once the palette's colour 0 changed): those who look
  // at each frame need compare no more than this.
  PixelBox touched;

  // The colour index `index` is shown as.
  Rgb Shown(int index) const { return ShownPalette()[index == 0 ? background : index]; }
  // The 16 colours as a device takes them, `device(Rgb)` each.
  template <class Device>
  auto Colours(Device device) const {
    std::array<decltype(device(Rgb{})), 16> colours;
    for (int i = 0; i < 16; ++i) colours[i] = device(Shown(i));
    return colours;
  }
};

// A row of the K x K enlargement: each of `width` values of `in`, as
// `device` takes it, `k` times over into `out`.
template <class In, class Out, class Device>
void WidenRow(const In* in, int width, int k, Out* out, Device device) {
  for (int x = 0; x < width; ++x, out += k) std::fill_n(out, k, device(in[x]));
}

// One pixel that differs from the frame before.
struct Change {
  int16_t x, y;
  uint8_t value;
};

// What a frame changed since the one before it (the frames are the
// console's delays and the final picture): the changed pixels row by row,
// left to right, and the box that holds them. A change of the background
// (colour 0) changes no index: it is the whole picture.
struct FrameChanges {
  PixelBox box;
  std::vector<Change> pixels;
};

// The changes of the frames since they were last taken, worked out when
// taken (once a frame where a recorder takes every frame's).
class ChangesSince {
 public:
  virtual const FrameChanges& Take() = 0;

 protected:
  ~ChangesSince() = default;
};

// What lies over the picture on the screen and never in it: no export or
// saved picture holds it.
struct Overlay {
  // The keys, one entry each, at the picture's foot, as many lines as the
  // screen needs; none hides them.
  std::vector<std::string> help;
  // What the run shows (F2 and its curve), at the top: in full screen,
  // and in a window while `captionAsked`.
  std::string caption;
  bool captionAsked = false;
  // A notice given now (where a picture was saved), under the caption for
  // kNoticeMs; empty leaves the last one to its time.
  std::string notice;
};
constexpr double kNoticeMs = 2000;

class GraphicsDriver;
struct Event;

// One drawing operation as a recorder sees it, in the order drawn.
struct Figure {
  enum class Kind { kClear, kLine, kCircle, kEllipse, kPixel, kText, kConic, kParabola };
  Kind kind = Kind::kClear;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // a line's ends; (x1, y1) alone for the rest (y2: a directrix)
  uint16_t xRadius = 0, yRadius = 0;           // a circle's radius is xRadius, a conic's axis
  double focusX = 0, focusY = 0;               // a conic's second focus (x1, y1 its first), a parabola's
  int16_t startAngle = 0, endAngle = 360;      // an ellipse's arc, in degrees
  uint8_t colour = 0;
  bool beneath = false;  // drawn into the underlay, not the picture
  std::string text = {};
  // The same pixels whatever the colour: a later one covers an earlier one.
  bool SameShape(const Figure& other) const;
};

// Watches the surface for file export: sees each frame at the console's
// delay, each figure as it is drawn, and the picture on the surface when it
// is final.
class SurfaceRecorder {
 public:
  virtual ~SurfaceRecorder() = default;
  virtual void OnFigure(const Figure&) {}
  // `milliseconds`: the wall-clock length of the frame's pause; `changes`:
  // what changed since the frame before (the first frame is whole).
  virtual void OnDelay(const Raster&, const FrameChanges&, double /*milliseconds*/) {}
  // False, with `error` set, when the file cannot be written.
  virtual bool OnFinal(const Raster& raster, const FrameChanges& changes, std::string& error) = 0;
  // The file it writes, for messages.
  virtual std::string FileName() const { return {}; }
  // It looks at the changes: they are worked out only for those who do.
  virtual bool TakesChanges() const { return false; }
};

// Set up before the program runs; the surface owns them.
void UseGraphicsDriver(std::unique_ptr<GraphicsDriver> driver);
void AddSurfaceRecorder(std::unique_ptr<SurfaceRecorder> recorder);
void ClearSurfaceRecorders();

// Before InitGraph succeeds, each but CloseGraph ends the run (status 1).
void InitGraph(int16_t& graphDriver, int16_t& graphMode, const std::string& driverPath);
void SetBkColor(int colour);
void ClearDevice();
void SetColor(int colour);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Circle(int16_t x, int16_t y, uint16_t radius);
void Ellipse(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t xRadius,
             uint16_t yRadius);
void PutPixel(int16_t x, int16_t y, int colour);
void OutTextXY(int16_t x, int16_t y, const std::string& text);
void CloseGraph();
// The conic whose focal distances add up to or differ by `axis` (PlotConic).
void Conic(int16_t x1, int16_t y1, double x2, double y2, uint16_t axis);
// The parabola of focus (x, y), in real pixels, and directrix row `directrixY`.
void Parabola(double x, double y, int16_t directrixY);

// The underlay lies beneath the picture and survives the wipes: colour 0
// puts back its pixels, which are the background until something is laid.
// A new screen (InitGraph, ClearDevice) clears it.
void UnderlayLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);

// The figure layer copies the figures drawn between Begin and End, so that
// wiping a moving line (RestoreLine, RestoreText) puts back what it crossed
// without drawing every figure again; held until the screen is cleared.
void BeginFigureLayer();
void EndFigureLayer();
bool FigureLayerHeld();
void RestoreLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void RestoreText(int16_t x, int16_t y, const std::string& text);

// For the console, the recorders and tests.
bool GraphicsOpen();
const Raster& CurrentRaster();
int CurrentColor();
void SurfaceDelay(double milliseconds);
// Before a wait the picture is shown, since the input answers it.
constexpr double kWaitForever = -1;
bool SurfacePollEvent(Event& event, double waitMs);
// A window: closing it brings the text screen back set anew.
bool SurfaceHidesTextScreen();
// Shown outside the picture: the window's title, the line under the canvas.
void SurfaceShowStatus(const std::string& status);
void SurfaceShowOverlay(const Overlay& overlay);
// The picture seen when the event stamped `shown` came: what a save writes.
const Raster& SurfaceShownPicture(uint32_t shown);
bool RecordFinalPicture(std::string& error);
// The export that would be lost if the run ended now, else empty.
std::string UnwrittenExport();
