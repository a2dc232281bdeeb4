// The final picture as SVG 1.1 for print and slides: the background, the traced
// chords, then the figures still seen in the order drawn, one pixel wide at pixel
// centres; texts as their glyphs' paths, so no font is needed. Written whole or not at all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/graphics.h"

// The figures still seen since the last clear: a figure replaces an earlier
// one of the same shape; one in colour 0 (a wipe) removes it and is not kept
// (the program redraws what a wipe cut from others).
struct FigureList {
  void Add(const Figure& figure);

  std::vector<Figure> beneath, seen;  // the underlay's, the picture's
};

// The document for `figures` over `raster`'s background and palette.
std::string SvgDocument(const FigureList& figures, const Raster& raster);

// Writes the document to `path` when the program starts to wait for Esc.
std::unique_ptr<SurfaceRecorder> MakeSvgRecorder(const std::string& path);
