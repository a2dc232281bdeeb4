#include "display/graphics.h"

#include <cstdio>
#include <vector>

#include "common/process.h"
#include "display/drivers/driver.h"
#include "display/surface/raster.h"

const Rgb kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

Raster raster;
Raster underlay;             // see BeginUnderlay
bool drawingUnderlay = false;
bool initialised = false;
uint8_t currentColour = kWhite;
std::unique_ptr<GraphicsDriver> driver;
std::vector<std::unique_ptr<SurfaceRecorder>> recorders;

void RequireInit() {
  if (initialised) return;
  std::fflush(stdout);
  std::printf("BGI Error: Graphics not initialized (use InitGraph)\n");
  EndProcess(1);
}

uint8_t ColourIndex(int colour) { return static_cast<uint8_t>(colour & 15); }

void CloseAtExit() { CloseGraph(); }

}  // namespace

void UseGraphicsDriver(std::unique_ptr<GraphicsDriver> newDriver) { driver = std::move(newDriver); }

void AddSurfaceRecorder(std::unique_ptr<SurfaceRecorder> recorder) {
  recorders.push_back(std::move(recorder));
}

void InitGraph(int16_t& graphDriver, int16_t& graphMode, const std::string& driverPath) {
  (void)driverPath;  // kept for the caller's sake: nothing is loaded from files
  if (initialised || !driver) return;
  if (!driver->Open(graphDriver, graphMode)) return;
  static bool cleanupRegistered = false;
  if (!cleanupRegistered) {
    AtCleanup(CloseAtExit);  // a window never outlives the process
    cleanupRegistered = true;
  }
  initialised = true;
  currentColour = kWhite;
  raster.background = kBlack;
  FillRaster(raster, kBlack);
  raster.touched.Whole();
}

void SetBkColor(int colour) {
  RequireInit();
  raster.background = ColourIndex(colour);
  raster.touched.Whole();
}

void ClearDevice() {
  RequireInit();
  FillRaster(raster, kBlack);
  raster.touched.Whole();
  if (drawingUnderlay) FillRaster(underlay, kBlack);
}

void SetColor(int colour) {
  RequireInit();
  currentColour = ColourIndex(colour);
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireInit();
  PlotLine(raster, x1, y1, x2, y2, currentColour);
  raster.touched.Add(x1, y1, x2, y2);
  if (drawingUnderlay) PlotLine(underlay, x1, y1, x2, y2, currentColour);
}

void Circle(int16_t x, int16_t y, uint16_t radius) {
  RequireInit();
  PlotCircle(raster, x, y, radius, currentColour);
  raster.touched.Add(x - radius, y - radius, x + radius, y + radius);
  if (drawingUnderlay) PlotCircle(underlay, x, y, radius, currentColour);
}

void Ellipse(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t xRadius,
             uint16_t yRadius) {
  RequireInit();
  PlotEllipse(raster, x, y, startAngle, endAngle, xRadius, yRadius, currentColour);
  raster.touched.Add(x - xRadius, y - yRadius, x + xRadius, y + yRadius);
  if (drawingUnderlay)
    PlotEllipse(underlay, x, y, startAngle, endAngle, xRadius, yRadius, currentColour);
}

void PutPixel(int16_t x, int16_t y, int colour) {
  RequireInit();
  PlotPixel(raster, x, y, ColourIndex(colour));
  raster.touched.Add(x, y, x, y);
  if (drawingUnderlay) PlotPixel(underlay, x, y, ColourIndex(colour));
}

void OutTextXY(int16_t x, int16_t y, const std::string& text) {
  RequireInit();
  PlotText(raster, x, y, text, currentColour);
  if (!text.empty()) raster.touched.Add(x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 7);
  if (drawingUnderlay) PlotText(underlay, x, y, text, currentColour);
}

void BeginUnderlay() {
  RequireInit();
  FillRaster(underlay, kBlack);
  drawingUnderlay = true;
}

void EndUnderlay() { drawingUnderlay = false; }

void RestoreLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireInit();
  RestoreLine(raster, underlay, x1, y1, x2, y2);
  raster.touched.Add(x1, y1, x2, y2);
}

void CloseGraph() {
  if (!initialised) return;
  initialised = false;
  drawingUnderlay = false;
  driver->Close();
}

void ClearSurfaceRecorders() { recorders.clear(); }

bool GraphicsOpen() { return initialised; }
const Raster& CurrentRaster() { return raster; }
int CurrentColor() { return currentColour; }

void SurfaceDelay(double milliseconds) {
  for (auto& recorder : recorders) recorder->OnDelay(raster, milliseconds);
  driver->Frame(raster, milliseconds);
  raster.touched = PixelBox();
}

bool SurfaceKeyWaiting() { return driver->KeyWaiting(); }

int SurfaceReadKey() {
  driver->Present(raster);  // the picture as it stands is what the key answers
  return driver->WaitKey();
}

bool SurfaceCloseRequested() { return initialised && driver->CloseRequested(); }
bool SurfaceHidesTextScreen() { return initialised && driver->HidesTextScreen(); }

bool RecordFinalPicture(std::string& error) {
  for (auto& recorder : recorders)
    if (!recorder->OnFinal(raster, error)) return false;
  return true;
}
