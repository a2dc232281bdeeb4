// The graphics surface: one 640 x 480 raster of 16 colour indexes, drawn on
// by the operations below and shown by a driver (a window, the page, or
// nothing at all for headless runs and tests; see drivers/driver.h). Every
// figure is drawn by setting its pixels to the current colour, so the same
// figure drawn again in colour 0 is gone.
#pragma once

#include <algorithm>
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

// A rectangle of pixels, both corners included; empty when right < left.
struct PixelBox {
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;

  bool Empty() const { return right < left; }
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
  Rgb Shown(int index) const { return kPalette[index == 0 ? background : index]; }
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

// A wait for a key that ended without one.
constexpr int kNoKey = -1;

// One drawing operation as a recorder sees it, in the order drawn.
struct Figure {
  enum class Kind { kClear, kLine, kCircle, kEllipse, kPixel, kText, kConic, kParabola };
  Kind kind = Kind::kClear;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // a line's ends; (x1, y1) alone for the rest; y2 a parabola's directrix
  uint16_t xRadius = 0, yRadius = 0;           // a circle's radius is xRadius, a conic's axis
  double focusX = 0, focusY = 0;               // a conic's second focus (x1, y1 its first), a parabola's focus
  int16_t startAngle = 0, endAngle = 360;      // an ellipse's arc, in degrees
  uint8_t colour = 0;
  bool beneath = false;  // drawn into the underlay, not the picture
  std::string text;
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
  // `milliseconds`: the wall-clock length of the frame's pause.
  virtual void OnDelay(const Raster& raster, double milliseconds) = 0;
  // False, with `error` set, when the file cannot be written.
  virtual bool OnFinal(const Raster& raster, std::string& error) = 0;
  // The file it writes, for messages.
  virtual std::string FileName() const { return {}; }
};

// Set up before the program runs; the surface owns them.
void UseGraphicsDriver(std::unique_ptr<GraphicsDriver> driver);
void AddSurfaceRecorder(std::unique_ptr<SurfaceRecorder> recorder);
void ClearSurfaceRecorders();

// The graphics operations. Until InitGraph has succeeded every one of them
// but CloseGraph prints the library's error and ends the program (status 1).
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
// Beyond the graphics library: the conic with foci (x1, y1) and (x2, y2)
// whose distances to a point add up to `axis` or differ by it (see
// PlotConic), in the current colour; the second focus in real pixels.
void Conic(int16_t x1, int16_t y1, double x2, double y2, uint16_t axis);
// The parabola with focus (x, y), in real pixels, and the row `directrixY`
// as directrix (see PlotParabola), in the current colour.
void Parabola(double x, double y, int16_t directrixY);

// The underlay: a second picture beneath the one shown, empty (all colour
// 0) after InitGraph and ClearDevice. A figure drawn in colour 0 puts back
// the underlay's pixels rather than the background, so whatever was laid
// down there survives the wipes; with an empty underlay that is the
// background, as always. UnderlayLine draws into it, not onto the picture.
void UnderlayLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int colour);
void ClearUnderlay();

// The figure layer: a copy of figures that stay on the screen while others
// move over them, so that erasing a moving line puts back at once what it
// crossed instead of every figure being drawn again. BeginFigureLayer
// clears it to colour 0; until EndFigureLayer every drawing operation draws
// on the screen and the layer alike. The layer is held from then until the
// screen is cleared (InitGraph, ClearDevice). RestoreLine sets the pixels
// that Line would set, each to the layer's pixel there, or where the layer
// holds none of its figures, to the underlay's: the picture that Line in
// colour 0 and the layer's figures drawn again would give, when the
// figures were not drawn over since. It is the figure layer's restore (and
// RestoreText its twin for a text); the underlay's is any figure drawn in
// colour 0.
void BeginFigureLayer();
void EndFigureLayer();
bool FigureLayerHeld();
void RestoreLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void RestoreText(int16_t x, int16_t y, const std::string& text);

// For the console, the recorders and tests.
bool GraphicsOpen();
const Raster& CurrentRaster();
int CurrentColor();
// While the surface is open, the console's delay and keyboard are the
// driver's. SurfaceReadKey shows the picture, then waits for a key; it
// returns kNoKey when the wait was cut short (a signal, the window closed).
void SurfaceDelay(double milliseconds);
bool SurfaceKeyWaiting();
int SurfaceReadKey();
// The user closed the window: the run is to end.
bool SurfaceCloseRequested();
// The surface stands in the text screen's place (a window): closing it
// brings the text screen back set anew.
bool SurfaceHidesTextScreen();
// A short status of the run, shown outside the picture: in the window's
// title after the program's name, in a line under the page's canvas.
void SurfaceShowStatus(const std::string& status);
// What lies over the picture from now on (see Overlay).
void SurfaceShowOverlay(const Overlay& overlay);
// The picture on the screen now, without its overlay: what a save writes.
const Raster& SurfaceShownPicture();
// Input beyond the keys, for exploring: whether Shift was held for the
// key last read; where the pointer was dragged to (a button or a finger
// held down), in picture pixels, when it moved since the last look; a wait
// of at most `milliseconds` that the next input ends early, with the
// picture shown; and keys given back, to be read again before any other.
bool SurfaceKeyShifted();
bool SurfacePointerDragged(int& x, int& y);
bool SurfacePointerHeld();  // the drag goes on: a button or a finger is still down
void SurfaceWaitInput(double milliseconds);
void SurfaceUnreadKeys(const std::string& bytes);
// Tells the recorders the picture is final; false (with `error`) when an
// export could not be written.
bool RecordFinalPicture(std::string& error);
// An export was asked for and the picture has not been final yet: the
// file that would be lost if the run ended now, else empty.
std::string UnwrittenExport();
