// The SVG export's list of what is still seen, and its document.
#include "export/svg_export.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/test_support.h"

namespace {

Figure LineFigure(int x1, int y1, int x2, int y2, int colour, bool beneath = false) {
  Figure f;
  f.kind = Figure::Kind::kLine;
  f.x1 = static_cast<int16_t>(x1);
  f.y1 = static_cast<int16_t>(y1);
  f.x2 = static_cast<int16_t>(x2);
  f.y2 = static_cast<int16_t>(y2);
  f.colour = static_cast<uint8_t>(colour);
  f.beneath = beneath;
  return f;
}

Figure CircleFigure(int x, int y, int r, int colour) {
  Figure f;
  f.kind = Figure::Kind::kCircle;
  f.x1 = static_cast<int16_t>(x);
  f.y1 = static_cast<int16_t>(y);
  f.xRadius = static_cast<uint16_t>(r);
  f.colour = static_cast<uint8_t>(colour);
  return f;
}

// The colours of the list, in order, as a string of hex digits.
std::string Colours(const std::vector<Figure>& list) {
  std::string out;
  for (const Figure& f : list) out += "0123456789abcdef"[f.colour];
  return out;
}

TEST(FigureList, KeepsWhatIsStillSeenInTheOrderDrawn) {
  Figure white = LineFigure(10, 10, 200, 300, 15);
  Figure other = LineFigure(10, 10, 200, 301, 15);
  Figure circle = CircleFigure(320, 240, 230, 15);
  Figure clear;
  struct Case {
    const char* what;
    std::vector<Figure> drawn;
    std::string seen;  // colours of what stays
  } cases[] = {
      {"a wipe takes the figure away", {circle, white, LineFigure(10, 10, 200, 300, 0)}, "f"},
      {"only the same shape", {white, LineFigure(10, 10, 200, 301, 0)}, "f"},
      {"drawn again it moves up", {CircleFigure(320, 240, 230, 2), other, CircleFigure(320, 240, 230, 4)}, "f4"},
      {"a wipe of nothing is not kept", {LineFigure(1, 2, 3, 4, 0)}, ""},
      {"the screen cleared", {circle, white, clear, other}, "f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FigureList list;
    for (const Figure& f : c.drawn) list.Add(f);
    EXPECT_EQ(Colours(list.Seen()), c.seen);
  }
}

TEST(FigureList, TheUnderlayIsKeptApartAndSurvivesTheWipes) {
  FigureList list;
  list.Add(LineFigure(10, 10, 200, 300, 8, true));
  list.Add(LineFigure(10, 10, 200, 300, 15));
  list.Add(LineFigure(10, 10, 200, 300, 0));  // the frame's wipe
  list.Add(LineFigure(20, 10, 200, 300, 8, true));
  EXPECT_EQ(Colours(list.Beneath()), "88");
  EXPECT_EQ(Colours(list.Seen()), "");
  list.Add(Figure{});  // ClearDevice
  EXPECT_TRUE(list.Beneath().empty());
}

TEST(SvgDocument, BackgroundTraceThenFiguresAtPixelCentres) {
  OpenMemorySurface();
  SetBkColor(1);
  FigureList list;
  list.Add(CircleFigure(320, 240, 230, 15));
  list.Add(LineFigure(5, 6, 5, 6, 4));  // a line of one pixel
  Figure text;
  text.kind = Figure::Kind::kText;
  text.colour = 14;
  text.text = "esc";
  list.Add(text);
  list.Add(LineFigure(1, 2, 30, 40, 8, true));
  std::string svg = SvgDocument(list, CurrentRaster());

  EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 640 480\""), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      svg, m,
      std::regex("<rect width=\"640\" height=\"480\" fill=\"#0000aa\"/>[^]*"
                 "<line x1=\"1.5\" y1=\"2.5\" x2=\"30.5\" y2=\"40.5\" stroke=\"#555555\"/>[^]*"
                 "<circle cx=\"320.5\" cy=\"240.5\" r=\"230\" stroke=\"#ffffff\"/>[^]*"
                 "<rect x=\"5\" y=\"6\" width=\"1\" height=\"1\" fill=\"#aa0000\"/>[^]*"
                 "<path fill=\"#ffff55\" d=\"M")))
      << svg;
  // The glyphs: as many pixels in the path's runs as PlotText sets.
  int pixels = 0;
  std::string path = svg.substr(svg.find("<path"));
  std::regex run("h([0-9]+)v1");
  for (auto it = std::sregex_iterator(path.begin(), path.end(), run); it != std::sregex_iterator();
       ++it)
    pixels += std::stoi((*it)[1]);
  SetColor(14);
  OutTextXY(0, 0, "esc");
  EXPECT_EQ(pixels, CountColour(CurrentRaster(), 14));
  CloseGraph();
}

}  // namespace
