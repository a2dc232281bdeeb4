/*
 * Writes the final picture as a palette PNG. The recorder keeps only the path until OnFinal hands
 * the raster to WritePng, which encodes into an AtomicFile and commits it only after Encode has
 * succeeded.
 */
#include "display/png_export.h"

#include <png.h>

#include "display/atomic_file.h"

namespace {

class PngRecorder : public SurfaceRecorder {
 public:
  explicit PngRecorder(std::string path) : path_(std::move(path)) {}
  void OnDelay(const Raster&, int) override {}
  bool OnFinal(const Raster& raster, std::string& error) override {
    return WritePng(raster, path_, error);
  }

 private:
  std::string path_;
};

bool Encode(const Raster& raster, FILE* stream) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a non-zero value, so a failure in any later
  // call also ends in this cleanup.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // Shown puts the background colour in entry 0: with background 1 that entry is 00 00 AA, and
    // the pixel indexes need no change.
    Rgb shown = raster.Shown(i);
    palette[i] = {shown.r, shown.g, shown.b};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (const auto& row : raster.pixels) png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Raster& raster, const std::string& path, std::string& error) {
  AtomicFile file;
  if (!file.Open(path, error)) return false;
  if (!Encode(raster, file.Stream())) {
    error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  return file.Commit(error);
}

std::unique_ptr<SurfaceRecorder> MakePngRecorder(const std::string& path) {
  return std::make_unique<PngRecorder>(path);
}
