// The graphics surface: one 640 x 480 raster of 16 colour indexes, drawn on
// by the operations below, shown by a backend (a window, or nothing at all
// for headless runs and tests). Every figure is drawn by setting its pixels
// to the current colour, so the same figure drawn again in colour 0 is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct Rgb {
  uint8_t r, g, b;
};

// The standard 16-colour palette.
extern const Rgb kPalette[16];

struct Raster {
  uint8_t pixels[kScreenHeight][kScreenWidth];
  uint8_t background;  // the colour that index 0 shows (SetBkColor)

  // The colour index `index` is shown as.
  Rgb Shown(int index) const { return kPalette[index == 0 ? background : index]; }
};

// What shows the raster and supplies the keys while the surface is open.
// Modelled on a video driver: small, and swappable for a test double.
class GraphicsBackend {
 public:
  virtual ~GraphicsBackend() = default;
  // Opens the display and reports what stands for the adapter and mode;
  // false when there is no display (InitGraph then fails without a word).
  virtual bool Open(int16_t& driver, int16_t& mode) = 0;
  virtual void Close() = 0;
  // The console's delay while the surface is open: show the raster, then let
  // `units` of delay pass (the backend decides how long they last).
  virtual void Delay(const Raster& raster, int units) = 0;
  // The keyboard while the surface is open. ReadKey blocks until a key
  // comes; a key without a character is 0, then its scan code.
  virtual bool KeyPressed() = 0;
  virtual int ReadKey(const Raster& raster) = 0;
};

// Watches the surface for file export: sees each frame at the console's
// delay and the picture on the surface when it is final.
class SurfaceRecorder {
 public:
  virtual ~SurfaceRecorder() = default;
  virtual void OnDelay(const Raster& raster, int units) = 0;
  // False, with `error` set, when the file cannot be written.
  virtual bool OnFinal(const Raster& raster, std::string& error) = 0;
};

// Set up before the program runs; the surface owns them.
void UseGraphicsBackend(std::unique_ptr<GraphicsBackend> backend);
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

// For the console, the recorders and tests.
bool GraphicsOpen();
const Raster& CurrentRaster();
int CurrentColor();
GraphicsBackend* ActiveBackend();  // null while the surface is closed
void SurfaceDelay(int units);      // the console's delay while open
// Tells the recorders the picture is final; false (with `error`) when an
// export could not be written.
bool RecordFinalPicture(std::string& error);
