// The picture as an 8-bit palette PNG of the colour indexes, shown as displayed.
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"

// `scale`: each picture pixel written as a scale x scale block (1 to 8).
bool WritePng(const Raster& raster, const std::string& path, std::string& error, int scale = 1);

// `raster` under the first free name of nameFor(stem, 1), (stem, 2)...,
// replacing nothing; the name in `saved`, or false with `error`.
bool WriteNewPng(const Raster& raster, const std::string& stem,
                 std::string (*nameFor)(const std::string& stem, int attempt), std::string& saved,
                 std::string& error);

// Writes the final picture to `path` when the program starts to wait for Esc.
std::unique_ptr<SurfaceRecorder> MakePngRecorder(const std::string& path, int scale = 1);
