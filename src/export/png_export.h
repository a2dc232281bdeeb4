// The picture as an 8-bit palette PNG: pixel values are the colour indexes,
// and the palette shows each index as displayed (index 0 as the background).
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"

// `scale`: each picture pixel written as a scale x scale block (1 to 8).
bool WritePng(const Raster& raster, const std::string& path, std::string& error, int scale = 1);

// `raster` as a new file under the first name that `nameFor(stem, 1)`,
// `nameFor(stem, 2)`... gives that is not taken (no file is replaced); the
// name in `saved`, or false with `error`.
bool WriteNewPng(const Raster& raster, const std::string& stem,
                 std::string (*nameFor)(const std::string& stem, int attempt), std::string& saved,
                 std::string& error);

// Writes the final picture to `path` when the program starts to wait for Esc.
std::unique_ptr<SurfaceRecorder> MakePngRecorder(const std::string& path, int scale = 1);
