// The picture as an 8-bit palette PNG: pixel values are the colour indexes,
// and the palette shows each index as displayed (index 0 as the background).
#pragma once

#include <memory>
#include <string>

#include "display/graphics.h"

// `scale`: each picture pixel written as a scale x scale block (1 to 8).
bool WritePng(const Raster& raster, const std::string& path, std::string& error, int scale = 1);

// Writes the final picture to `path` when the program starts to wait for Esc.
std::unique_ptr<SurfaceRecorder> MakePngRecorder(const std::string& path, int scale = 1);
