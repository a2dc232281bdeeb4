#include "export/png_export.h"

#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "export/file_recorder.h"

namespace {

class PngRecorder : public FileRecorder {
 public:
  PngRecorder(std::string path, int scale) : FileRecorder(std::move(path)), scale_(scale) {}
  bool OnFinal(const Raster& raster, const FrameChanges&, std::string& error) override {
    return WritePng(raster, path_, error, scale_);
  }

 private:
  int scale_;
};

// libpng reports through longjmp; the callbacks keep the reason for the message.
struct PngSink {
  FILE* stream;
  int error;          // errno of the failed write, 0 if none
  bool outOfMemory;   // an allocation of libpng's or zlib's failed
};

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* block = std::malloc(size);
  if (!block) static_cast<PngSink*>(png_get_mem_ptr(png))->outOfMemory = true;
  return block;
}

void Free(png_structp, png_voidp block) { std::free(block); }

// png_error does not return: it reaches OnPngError, which jumps to the setjmp in Encode. The
// reason must therefore be stored first. Clearing errno beforehand keeps a stale value from being
// reported; a short write that sets none counts as EIO.
void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, length, sink->stream) != length) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

// Quiet: the caller writes the one message.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Given to libpng in place of its default handler, which would print to stderr; encoding goes on
// after a warning.
void OnPngWarning(png_structp, png_const_charp) {}

// An error's longjmp leaves at once, so the widened row is the caller's.
bool Encode(const Raster& raster, int scale, png_bytep wide, PngSink& sink) {
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnPngError,
                                              OnPngWarning, &sink, Allocate, Free);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  // libpng flushes only when told to; the commit flushes and says why it failed.
  png_set_write_fn(png, &sink, WriteBytes, [](png_structp) {});
  png_set_IHDR(png, info, kScreenWidth * scale, kScreenHeight * scale, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto palette = raster.Colours([](Rgb c) { return png_color{c.r, c.g, c.b}; });
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (const auto& row : raster.pixels) {
    if (scale == 1) {
      png_write_row(png, row);
      continue;
    }
    WidenRow(row, kScreenWidth, scale, wide, [](uint8_t index) { return index; });
    for (int rep = 0; rep < scale; ++rep) png_write_row(png, wide);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The picture into a temporary file beside `target`; a failure is told for `name`.
bool EncodeFile(AtomicFile& file, const Raster& raster, int scale, const std::string& target,
                const std::string& name, std::string& error) {
  if (!file.Open(target, error)) {
    const std::string said = "cannot write " + target;
    if (error.rfind(said, 0) == 0) error = "cannot write " + name + error.substr(said.size());
    return false;
  }
  std::vector<png_byte> wide(scale > 1 ? static_cast<size_t>(kScreenWidth) * scale : 0);
  PngSink sink = {file.Stream(), 0, false};
  if (Encode(raster, scale, wide.data(), sink)) return true;
  error = "cannot write " + name + ": " +
          (sink.error != 0 ? std::strerror(sink.error)
           : sink.outOfMemory ? "out of memory"
                              : "PNG encoding failed");
  return false;  // the temporary file goes with `file`
}

}  // namespace

bool WritePng(const Raster& raster, const std::string& path, std::string& error, int scale) {
  AtomicFile file;
  return EncodeFile(file, raster, scale, path, path, error) && file.Commit(error);
}

bool WriteNewPng(const Raster& raster, const std::string& stem,
                 std::string (*nameFor)(const std::string& stem, int attempt), std::string& saved,
                 std::string& error) {
  constexpr int kMostNames = 10000;
  const std::string first = nameFor(stem, 1);
  AtomicFile file;
  // The temporary file beside the names tried.
  if (!EncodeFile(file, raster, 1, stem, first, error)) return false;
  for (int attempt = 1; attempt <= kMostNames; ++attempt) {
    const std::string name = nameFor(stem, attempt);
    bool taken = false;
    if (file.CommitNew(name, taken, error)) {
      saved = name;
      return true;
    }
    if (!taken) return false;
  }
  error = "cannot write " + first + ": every name up to " + nameFor(stem, kMostNames) + " is taken";
  return false;
}

std::unique_ptr<SurfaceRecorder> MakePngRecorder(const std::string& path, int scale) {
  return std::make_unique<PngRecorder>(path, scale);
}
