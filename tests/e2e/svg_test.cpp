// The SVG export end to end: the program's document, rendered by librsvg at
// 640 x 480, against the PNG export of the same run.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "control/control.h"
#include "geometry/geometry.h"
#include "support/child.h"
#include "support/files.h"
#include "support/test_support.h"

namespace {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return {p[0], p[1], p[2]};
  }
};

bool ReadRgbPng(const std::string& path, RgbImage& image) {
  png_image read = {};
  read.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&read, path.c_str())) return false;
  read.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(read.width);
  image.height = static_cast<int>(read.height);
  image.rgb.resize(PNG_IMAGE_SIZE(read));
  return png_image_finish_read(&read, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

int Distance(Rgb a, Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The share of the PNG's figure pixels (all but the background) that the
// rendering shows within one pixel: some pixel of the 3 x 3 around it is
// nearer the figure's colour than the background's, so at least half
// covered by a figure of that colour. With `only`, that colour's pixels
// alone.
double MatchedShare(const PngImage& png, const RgbImage& rendered, int only = -1) {
  Rgb background = png.palette[0];
  int figurePixels = 0, matched = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      uint8_t index = png.At(x, y);
      if (index == 0 || index == 1) continue;  // the background shows as index 0 or its colour
      if (only >= 0 && index != only) continue;
      Rgb colour = png.palette[index];
      ++figurePixels;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          int u = x + dx, v = y + dy;
          if (u < 0 || v < 0 || u >= rendered.width || v >= rendered.height) continue;
          Rgb seen = rendered.At(u, v);
          found = Distance(seen, colour) < Distance(seen, background);
        }
      matched += found;
    }
  return figurePixels ? static_cast<double>(matched) / figurePixels : 0;
}

TEST(SvgExport, RenderedByLibrsvgItMatchesThePngOfTheSameRun) {
  TempDir temp;
  const std::string& dir = temp.path();
  // An entry with a comma is given as --focus: the tilted ellipse, the
  // hyperbola and F2 on the circle.
  struct Case {
    const char* entry;
    int frames;
    bool trace;
  } cases[] = {{"0.5", 628, false}, {"0.5", 628, true}, {"-0.7", 157, true}, {"0.93", 5, false},
               {"0.5,0.3", 628, false}, {"1.2,0.3", 628, true}, {"-0.6,0.8", 300, false}};
  for (const Case& c : cases) {
    const bool given = std::string(c.entry).find(',') != std::string::npos;
    std::string name = std::string(c.entry) + "_" + std::to_string(c.frames) + (c.trace ? "_t" : "");
    SCOPED_TRACE(name);
    std::vector<std::string> options = {"--headless", "--frames", std::to_string(c.frames)};
    if (c.trace) options.push_back("--trace");
    if (given) options.insert(options.end(), {"--focus", c.entry});
    std::string base = dir + "/" + name;
    for (const char* ext : {".png", ".svg"}) {
      std::vector<std::string> arguments = options;
      arguments.insert(arguments.end(), {"--export", base + ext});
      ChildResult run = RunEllipse(arguments, given ? "" : std::string(c.entry) + "\n");
      ASSERT_EQ(run.status, 0) << run.err;
    }
    std::string command = "rsvg-convert -w 640 -h 480 -o '" + base + ".rendered.png' '" + base +
                          ".svg' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "rsvg-convert (librsvg2-bin, which scripts/test.sh installs) could not render it";
    PngImage png;
    RgbImage rendered;
    ASSERT_TRUE(ReadPalettePng(base + ".png", png));
    int grey = 0;
    for (uint8_t index : png.indexes) grey += index == kDarkGray;
    if (c.trace)
      EXPECT_GT(grey, 20 * c.frames) << "--trace: the chords so far in dark grey";
    else
      EXPECT_EQ(grey, 0);
    ASSERT_TRUE(ReadRgbPng(base + ".rendered.png", rendered));
    ASSERT_EQ(rendered.width, 640);
    ASSERT_EQ(rendered.height, 480);
    double share = MatchedShare(png, rendered);
    std::cout << "[ share    ] " << name << ": " << share * 100
              << " % of the PNG's figure pixels matched within one pixel\n";
    EXPECT_GT(share, 0.95);
    // The conic and F2 in yellow, on their own: a hyperbola's second branch
    // is too small a part of the whole to be missed there.
    const double yellow = MatchedShare(png, rendered, kYellow);
    std::cout << "[ share    ] " << name << ": " << yellow * 100 << " % of the yellow pixels\n";
    EXPECT_GT(yellow, 0.95);
    // The focus pixels, one pixel each, are exact: where the PNG shows one,
    // the rendering shows that colour at that very pixel.
    int16_t f2sx = 0, f2sy = 0;
    MapToScreen(StoredReal(std::strtold(c.entry, nullptr)), 0.0L, f2sx, f2sy);
    struct Focus {
      int x, y, index;
    } foci[] = {{320, 240, kRed}, {f2sx, f2sy, kYellow}};
    int shown = 0;
    for (const Focus& f : foci) {
      if (png.At(f.x, f.y) != f.index) continue;
      ++shown;
      Rgb seen = rendered.At(f.x, f.y), colour = png.palette[f.index];
      char shows[8];
      std::snprintf(shows, sizeof shows, "#%02x%02x%02x", seen.r, seen.g, seen.b);
      EXPECT_EQ(Distance(seen, colour), 0)
          << "the focus pixel at (" << f.x << ", " << f.y << ") shows " << shows;
    }
    std::cout << "[ foci     ] " << name << ": " << shown << " focus pixels in the PNG\n";
    if (c.frames <= 5) {
      EXPECT_EQ(shown, 2) << "an early freeze shows both focus pixels";
    }
    // The background: far from every figure it is the PNG's.
    EXPECT_EQ(Distance(rendered.At(20, 460), png.palette[0]), 0);
  }
}

TEST(SvgExport, WrittenWholeOrNotAtAll) {
  TempDir temp;
  const std::string& dir = temp.path();
  ChildResult missing =
      RunEllipse({"--headless", "--frames", "2", "--export", dir + "/no/such/x.svg"}, "0.5\n");
  EXPECT_EQ(missing.status, kExportFailedStatus);
  EXPECT_NE(missing.err.find("x.svg"), std::string::npos) << missing.err;

  std::string target = dir + "/x.svg";
  WriteWholeFile(target, "before");
  ChildSetup full;
  full.arguments = {"--headless", "--frames", "2", "--export", target};
  full.inputBytes = "0.5\n";
  full.fileSizeLimit = 1000;  // less than the document
  ChildResult run = RunChild(full);
  EXPECT_EQ(run.status, kExportFailedStatus) << run.err;
  EXPECT_EQ(ReadWholeFile(target), "before") << "the old file stays as it was";
  EXPECT_EQ(ListDirectory(dir), std::vector<std::string>{"x.svg"}) << "no temporary file is left";
}

}  // namespace
