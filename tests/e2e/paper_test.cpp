// --paper end to end: each export of a run with it is the export of the
// same run without it, colour index for colour index in the paper palette,
// less the "esc" in the corner; the MP4 shows the paper colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "support/child.h"
#include "support/files.h"
#include "support/gif_reader.h"
#include "support/mp4_frames.h"
#include "support/test_support.h"
#include "support/webp_frames.h"

namespace {

// The pixels of the "esc" the final picture writes in its corner, the only
// text --paper leaves out.
const std::vector<bool>& LabelGlyphs() {
  static std::vector<bool> glyphs = [] {
    OpenMemorySurface();
    SetColor(14);
    OutTextXY(0, 0, "esc");
    std::vector<bool> set(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    const Raster& raster = CurrentRaster();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) set[static_cast<size_t>(y) * kScreenWidth + x] = raster.pixels[y][x];
    CloseGraph();
    return set;
  }();
  return glyphs;
}

// The index (1 to 15) of a colour of `palette`; -1 when it holds none. Index
// 0 shows as the background's colour, index 1's.
int IndexOf(const Rgb* palette, Rgb c) {
  for (int i = 1; i < 16; ++i)
    if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b) return i;
  return -1;
}

// A picture as the indexes its colours stand for, or -1 where a colour is
// none of the palette's.
using Indexes = std::vector<int>;

Indexes FromRgba(const std::vector<uint8_t>& rgba, const Rgb* palette) {
  Indexes out(rgba.size() / 4);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = IndexOf(palette, {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]});
  return out;
}

// Pixels but the label's glyphs whose indexes differ; and of the label's
// glyphs, those of the paper picture in the background's colour.
struct Comparison {
  int differ = 0, labelLeftOut = 0, notInPalette = 0;
};

Comparison Compare(const Indexes& plain, const Indexes& paper) {
  Comparison c;
  for (size_t i = 0; i < plain.size(); ++i) {
    c.notInPalette += plain[i] < 0 || paper[i] < 0;
    if (LabelGlyphs()[i])
      c.labelLeftOut += paper[i] == 1;
    else
      c.differ += plain[i] != paper[i];
  }
  return c;
}

struct PaperRun {
  const char* name;
  std::vector<std::string> options;
  const char* input;
};

const PaperRun kRuns[] = {
    {"typed 0.5", {}, "0.5\n"},
    {"typed -0.3, 100 frames", {"--frames", "100"}, "-0.3\n"},
    {"hyperbola traced", {"--focus", "1.2,0.3", "--trace"}, ""},
    {"tilted ellipse, 5 frames", {"--focus", "0.5,0.3", "--frames", "5"}, ""},
};

std::string Export(const TempDir& temp, const PaperRun& run, bool paper, const std::string& ext) {
  const std::string path = temp.Path(std::string(paper ? "paper" : "plain") + ext);
  std::vector<std::string> arguments = {"--headless", "--export", path};
  arguments.insert(arguments.end(), run.options.begin(), run.options.end());
  if (paper) arguments.push_back("--paper");
  ChildResult result = RunEllipse(arguments, run.input);
  EXPECT_EQ(result.status, 0) << run.name << ext << ": " << result.err;
  return path;
}

TEST(Paper, ThePngIsThePictureWithoutItInThePaperPalette) {
  for (const PaperRun& run : kRuns) {
    SCOPED_TRACE(run.name);
    TempDir temp;
    PngImage plain, paper;
    ASSERT_TRUE(ReadPalettePng(Export(temp, run, false, ".png"), plain));
    ASSERT_TRUE(ReadPalettePng(Export(temp, run, true, ".png"), paper));
    ASSERT_EQ(plain.indexes.size(), paper.indexes.size());
    Indexes a, b;
    for (uint8_t i : plain.indexes) a.push_back(IndexOf(kPalette, plain.palette[i]));
    for (uint8_t i : paper.indexes) b.push_back(IndexOf(kPaperPalette, paper.palette[i]));
    Comparison c = Compare(a, b);
    EXPECT_EQ(c.notInPalette, 0);
    EXPECT_EQ(c.differ, 0) << "pixels whose colour stands for another index";
    EXPECT_EQ(paper.palette[paper.At(kScreenWidth - 1, kScreenHeight - 1)].r, 0xFF) << "white paper";
    if (run.options.empty()) {  // nothing else in the corner: the label's glyphs are paper
      const int glyphs = static_cast<int>(std::count(LabelGlyphs().begin(), LabelGlyphs().end(), true));
      EXPECT_EQ(c.labelLeftOut, glyphs) << "the \"esc\" is left out";
      int label = 0;
      for (size_t i = 0; i < a.size(); ++i) label += LabelGlyphs()[i] && a[i] == 14;
      EXPECT_EQ(label, glyphs) << "the default picture holds it";
    }
  }
}

// Every image a viewer shows, the final picture's included.
TEST(Paper, EveryImageOfTheGifAndTheWebpIsTheRunWithoutIt) {
  for (const PaperRun& run : kRuns) {
    SCOPED_TRACE(run.name);
    TempDir temp;
    Gif plainGif, paperGif;
    ASSERT_TRUE(ReadGif(Export(temp, run, false, ".gif"), plainGif));
    ASSERT_TRUE(ReadGif(Export(temp, run, true, ".gif"), paperGif));
    ASSERT_EQ(plainGif.images.size(), paperGif.images.size());
    for (int i = 1; i < 16; ++i) {
      EXPECT_EQ(IndexOf(kPalette, plainGif.palette[i]), i);
      EXPECT_EQ(IndexOf(kPaperPalette, paperGif.palette[i]), i) << "the GIF's table, entry " << i;
    }
    std::vector<std::vector<uint8_t>> plainImages;
    Compose(plainGif, [&](size_t, const std::vector<uint8_t>& shown) { plainImages.push_back(shown); });
    Compose(paperGif, [&](size_t i, const std::vector<uint8_t>& shown) {
      ASSERT_LT(i, plainImages.size());
      // Index 0 shows the background: as index 1.
      auto indexes = [](const std::vector<uint8_t>& s) {
        Indexes out;
        for (uint8_t v : s) out.push_back(v == 0 ? 1 : v);
        return out;
      };
      Comparison c = Compare(indexes(plainImages[i]), indexes(shown));
      EXPECT_EQ(c.differ, 0) << "GIF image " << i;
    });

    WebpAnimation plainWebp, paperWebp;
    ASSERT_TRUE(ReadWebpAnimation(Export(temp, run, false, ".webp"), plainWebp));
    ASSERT_TRUE(ReadWebpAnimation(Export(temp, run, true, ".webp"), paperWebp));
    ASSERT_EQ(plainWebp.frames.size(), paperWebp.frames.size());
    EXPECT_EQ(plainWebp.timestamps, paperWebp.timestamps);
    for (size_t i = 0; i < paperWebp.frames.size(); ++i) {
      Comparison c = Compare(FromRgba(plainWebp.frames[i], kPalette), FromRgba(paperWebp.frames[i], kPaperPalette));
      EXPECT_EQ(c.notInPalette, 0) << "WebP frame " << i;
      EXPECT_EQ(c.differ, 0) << "WebP frame " << i;
    }
  }
}

// The SVG's elements one for one, each colour the same index's in the
// other palette; the one element left out is the label, in its corner.
TEST(Paper, TheSvgIsTheSameDrawingInThePaperColours) {
  auto hex = [](Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return std::string(text);
  };
  for (const PaperRun& run : kRuns) {
    SCOPED_TRACE(run.name);
    TempDir temp;
    std::string plain = ReadWholeFile(Export(temp, run, false, ".svg"));
    const std::string paper = ReadWholeFile(Export(temp, run, true, ".svg"));
    ASSERT_FALSE(plain.empty());
    // The standard colours turned into the paper ones, the blue background
    // (index 0 and 1) into white.
    std::string turned;
    for (size_t at = 0; at < plain.size();) {
      if (plain[at] == '#' && at + 7 <= plain.size()) {
        Rgb c{};
        if (std::sscanf(plain.c_str() + at + 1, "%2hhx%2hhx%2hhx", &c.r, &c.g, &c.b) == 3) {
          int index = IndexOf(kPalette, c);
          ASSERT_GE(index, 1) << plain.substr(at, 7) << " is no palette colour";
          turned += hex(kPaperPalette[index]);
          at += 7;
          continue;
        }
      }
      turned += plain[at++];
    }
    auto split = [](const std::string& text) {
      std::vector<std::string> lines;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines;
    };
    const std::vector<std::string> turnedLines = split(turned), paperLines = split(paper);
    std::vector<std::string> left;
    // The paper SVG is the turned one less the label's line.
    size_t p = 0;
    for (const std::string& line : turnedLines) {
      if (p < paperLines.size() && paperLines[p] == line)
        ++p;
      else
        left.push_back(line);
    }
    EXPECT_EQ(p, paperLines.size()) << "lines of the paper SVG beyond the plain one's";
    ASSERT_EQ(left.size(), 1u) << "only the label is left out";
    // Its glyph rows all start within the label's corner.
    auto InLabel = [](int x, int y) { return x < 24 && y < 8; };
    int x = 0, y = 0, rows = 0;
    for (size_t at = left[0].find('M'); at != std::string::npos; at = left[0].find('M', at + 1)) {
      ASSERT_EQ(std::sscanf(left[0].c_str() + at, "M%d %d", &x, &y), 2);
      EXPECT_TRUE(InLabel(x, y)) << x << "," << y;
      ++rows;
    }
    EXPECT_GT(rows, 5) << left[0];
  }
}

// Lossy, the video cannot keep indexes: its final picture's paper, where
// the PNG's is, shows white.
TEST(Paper, TheMp4ShowsThePaperColours) {
  TempDir temp;
  const PaperRun run = {"short", {"--frames", "20", "--export-scale", "1"}, "0.5\n"};
  PngImage png;
  ASSERT_TRUE(ReadPalettePng(Export(temp, run, true, ".png"), png));
  Mp4Reader reader;
  ASSERT_TRUE(reader.Open(Export(temp, run, true, ".mp4")));
  Mp4Frame frame, last;
  while (reader.Next(frame)) last = frame;
  ASSERT_FALSE(reader.failed());
  ASSERT_EQ(last.rgb.size(), static_cast<size_t>(640 * 480 * 3));
  auto distance = [](Rgb a, const uint8_t* b) {
    const int dr = a.r - b[0], dg = a.g - b[1], db = a.b - b[2];
    return dr * dr + dg * dg + db * db;
  };
  int white = 0, far = 0;
  for (size_t i = 0; i < png.indexes.size(); ++i) {
    const Rgb want = png.palette[png.indexes[i]];
    if (IndexOf(kPaperPalette, want) != 1) continue;
    ++white;
    far += distance(want, &last.rgb[3 * i]) > 40 * 40;  // thin lines blur in H.264's 4:2:0 colour
  }
  EXPECT_GT(white, 640 * 480 / 2) << "mostly white paper";
  EXPECT_LT(far, 640 * 480 / 200) << "background pixels far from white";
}

}  // namespace
