// The final picture as an SVG 1.1 document, for print and slides: a
// rectangle in the background colour, the traced chords (if any), then the
// figures still seen, in the order drawn: <circle>, <ellipse> (an arc as a
// <path>; a conic's ellipse turned, a hyperbola's branches as paths) and
// <line> at pixel centres, one pixel wide, in the palette's
// colours; single pixels as 1 x 1 rectangles and texts as their 8 x 8
// glyphs (one path each), so no font is needed. Written whole or not at all.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/graphics.h"

// What is still seen of the figures drawn since the screen was last
// cleared. A figure covers an earlier one of the same shape whatever the
// colours, so only the later is kept; one drawn in colour 0 is how the
// program wipes, so it takes the earlier one away and is not kept itself
// (what the wipe cut out of other figures is not followed: the program
// draws them again).
class FigureList {
 public:
  void Add(const Figure& figure);
  const std::vector<Figure>& Beneath() const { return beneath_; }  // the underlay's
  const std::vector<Figure>& Seen() const { return seen_; }

 private:
  std::vector<Figure> beneath_, seen_;
};

// The document for `figures` over `raster`'s background and palette.
std::string SvgDocument(const FigureList& figures, const Raster& raster);

// Follows the drawing and writes the document to `path` when the program
// starts to wait for Esc.
std::unique_ptr<SurfaceRecorder> MakeSvgRecorder(const std::string& path);
