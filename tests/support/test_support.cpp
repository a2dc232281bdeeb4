/*
 * Gives tests a freshly opened drawing surface, known figures to draw on it, and ways to compare
 * or count pixels. The openers build on one another: OpenScene calls OpenMemorySurface, which
 * calls OpenSurface. They change the program's global surface, input and state, so one surface is
 * open at a time. ReadPalettePng stands apart and reads files through libpng.
 */
#include "support/test_support.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "control/control.h"
#include "display/console.h"
#include "display/surface/raster.h"
#include "geometry/geometry.h"

GraphicsDriver& OpenSurface(std::unique_ptr<GraphicsDriver> backend) {
  CloseGraph();
  ClearSurfaceRecorders();
  ClearInput();
  // Taken before the move, which leaves `backend` null; the object itself stays where it is.
  GraphicsDriver& ref = *backend;
  UseGraphicsDriver(std::move(backend));
  int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  return ref;
}

MemoryDriver& OpenMemorySurface() {
  return static_cast<MemoryDriver&>(OpenSurface(std::make_unique<MemoryDriver>()));
}

MemoryDriver& OpenScene(Extended f2x, Extended f2y) {
  MemoryDriver& backend = OpenMemorySurface();
  SetDelayLength(0);
  ProgramState& s = state;
  s.f1x = s.f1y = 0.0L;
  s.f2x = f2x;
  s.f2y = f2y;
  DrawStaticScene();
  return backend;
}

// The same three figures are drawn by both routes in the same order, since a later one covers an
// earlier one where they cross, as the 115 x 98 ellipse and the circle of radius 114 do.
void DrawFigureLayer(Raster& copy) {
  BeginFigureLayer();
  SetColor(14);
  Ellipse(340, 240, 0, 360, 115, 98);
  SetColor(15);
  Circle(320, 240, 230);
  SetColor(2);
  Circle(340, 240, 114);
  EndFigureLayer();
  FillRaster(copy, 0);
  PlotEllipse(copy, 340, 240, 0, 360, 115, 98, 14);
  PlotCircle(copy, 320, 240, 230, 15);
  PlotCircle(copy, 340, 240, 114, 2);
}

int CountDifferences(const Raster& a, const Raster& b) {
  int count = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) count += a.pixels[y][x] != b.pixels[y][x];
  return count;
}

int CountColour(const Raster& raster, uint8_t colour) {
  int count = 0;
  for (const auto& row : raster.pixels)
    for (uint8_t pixel : row) count += pixel == colour;
  return count;
}

bool ReadPalettePng(const std::string& path, PngImage& image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, including a file that is not a PNG. The image may
  // then be partly filled.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  image.palette.clear();
  for (int i = 0; i < count; ++i)
    image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  // At 8 bits a pixel each row is `width` bytes, so libpng writes the indexes straight into place.
  image.indexes.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y)
    png_read_row(png, &image.indexes[static_cast<size_t>(y) * image.width], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}
