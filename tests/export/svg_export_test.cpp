// The SVG export's list of what is still seen, and its document.
#include "export/svg_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace {

// A focus in pixel coordinates, y growing downwards; doubles, because a focus may fall between
// pixels, as 0.8 does in the hyperbola test.
struct Point2 {
  double x, y;
};

// The ends are narrowed to int16_t, so they must fit in 16 bits. A line belongs to the underlay
// only where the caller passes beneath as true.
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

// The centre goes into x1 and y1; x2 and y2 keep their defaults.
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
  // The colour indexes the literal directly, so it must be 0 to 15; colour 15 gives 'f'.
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
    EXPECT_EQ(Colours(list.seen), c.seen);
  }
}

TEST(FigureList, TheUnderlayIsKeptApartAndSurvivesTheWipes) {
  FigureList list;
  list.Add(LineFigure(10, 10, 200, 300, 8, true));
  list.Add(LineFigure(10, 10, 200, 300, 15));
  list.Add(LineFigure(10, 10, 200, 300, 0));  // the frame's wipe
  list.Add(LineFigure(20, 10, 200, 300, 8, true));
  EXPECT_EQ(Colours(list.beneath), "88");
  EXPECT_EQ(Colours(list.seen), "");
  list.Add(Figure{});  // ClearDevice
  EXPECT_TRUE(list.beneath.empty());
}

TEST(SvgDocument, BackgroundTraceThenFiguresAtPixelCentres) {
  OpenMemorySurface();
  // Colour 0 now shows as blue, which the document's background must follow: #0000aa below. It has
  // to be set before SvgDocument reads the raster.
  SetBkColor(1);
  FigureList list;
  list.Add(CircleFigure(320, 240, 230, 15));
  // Both ends coincide, so a stroke would have no length; a unit square at the whole coordinates
  // 5,6 is expected, without the half pixel the other shapes get.
  list.Add(LineFigure(5, 6, 5, 6, 4));  // a line of one pixel
  Figure text;
  text.kind = Figure::Kind::kText;
  text.colour = 14;
  text.text = "esc";
  list.Add(text);
  // Added last, yet expected ahead of the circle, because the underlay is written first.
  list.Add(LineFigure(1, 2, 30, 40, 8, true));
  std::string svg = SvgDocument(list, CurrentRaster());

  EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 640 480\""), std::string::npos);
  std::smatch m;
  // [^]* also matches newlines, so the pattern fixes the order of the elements and allows anything
  // between them.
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
  // The text is the only path in this document. A run such as h3v1 counts as three pixels.
  std::string path = svg.substr(svg.find("<path"));
  std::regex run("h([0-9]+)v1");
  for (auto it = std::sregex_iterator(path.begin(), path.end(), run); it != std::sregex_iterator();
       ++it)
    pixels += std::stoi((*it)[1]);
  // The figures above went into the list and not onto the surface, so the pixels of colour 14
  // counted here are the glyphs' alone.
  SetColor(14);
  OutTextXY(0, 0, "esc");
  EXPECT_EQ(pixels, CountColour(CurrentRaster(), 14));
  CloseGraph();
}

// The first focus is fixed at the circle's centre, 320,240. xRadius holds the whole axis, 230: the
// ellipse's rx is half of it, and the hyperbola's two distances differ by it.
Figure ConicFigure(double x2, double y2) {
  Figure f;
  f.kind = Figure::Kind::kConic;
  f.x1 = 320;
  f.y1 = 240;
  f.focusX = x2;
  f.focusY = y2;
  f.xRadius = 230;
  f.colour = 14;
  return f;
}

std::string Document(const Figure& figure) {
  OpenMemorySurface();
  FigureList list;
  list.Add(figure);
  std::string svg = SvgDocument(list, CurrentRaster());
  CloseGraph();
  return svg;
}

// The ellipse of two foci is an <ellipse> turned along F1F2 about the
// point midway; foci the axis apart have no curve.
TEST(SvgDocument, AConicsEllipseIsTurnedAlongItsFoci) {
  // F2 - F1 = (115, -69): the centre 57.5 and -34.5 pixels on, the minor
  // semi-axis sqrt(115^2 - (134.11 / 2)^2).
  std::string svg = Document(ConicFigure(435, 171));
  // The centre is 320 + 57.5 + 0.5 = 378 and 240 - 34.5 + 0.5 = 206. The angle is atan2(-69, 115),
  // negative because y grows downwards.
  EXPECT_NE(svg.find("<ellipse cx=\"378.000\" cy=\"206.000\" rx=\"115.000\" ry=\"93.426\" "
                     "transform=\"rotate(-30.964 378.000 206.000)\" stroke=\"#ffff55\"/>"),
            std::string::npos)
      << svg;
  // The foci are (138, -184) apart, a distance of exactly 230, so the minor semi-axis would be
  // zero.
  EXPECT_EQ(Document(ConicFigure(458, 56)).find("<path"), std::string::npos) << "no curve";
}

// The hyperbola's branches: two paths of cubic pieces, every piece's ends
// and middle on the curve (|r1 - r2| = 230 about the pixel centres), each
// path starting and ending outside the picture, the two on opposite
// branches (r1 - r2 = +230 along one, -230 along the other).
TEST(SvgDocument, AHyperbolaIsTwoPathsOnTheCurveAcrossThePicture) {
  for (Point2 f2 : {Point2{596, 171}, Point2{21, 240}, Point2{320, 0.8}}) {
    SCOPED_TRACE(testing::Message() << f2.x << "," << f2.y);
    std::string svg = Document(ConicFigure(f2.x, f2.y));
    std::regex pathPattern("<path stroke=\"#ffff55\" d=\"([^\"]*)\"/>");
    int paths = 0;
    std::vector<int> branchSigns;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pathPattern); it != std::sregex_iterator();
         ++it) {
      ++paths;
      std::string d = (*it)[1];
      std::vector<double> v;
      std::regex number("-?[0-9]+\\.[0-9]+");
      for (auto n = std::sregex_iterator(d.begin(), d.end(), number); n != std::sregex_iterator(); ++n)
        v.push_back(std::stod((*n)[0]));
      ASSERT_EQ(v.size() % 6, 2u);
      auto offCurve = [&](double x, double y) {
        return std::fabs(std::fabs(std::hypot(x - 320.5, y - 240.5) -
                                   std::hypot(x - f2.x - 0.5, y - f2.y - 0.5)) - 230);
      };
      auto branch = [&](double x, double y) {
        return std::hypot(x - 320.5, y - 240.5) > std::hypot(x - f2.x - 0.5, y - f2.y - 0.5) ? 1 : -1;
      };
      const int sign = branch(v[0], v[1]);
      for (size_t i = 0; i + 2 <= v.size(); i += 6) EXPECT_EQ(branch(v[i], v[i + 1]), sign);
      branchSigns.push_back(sign);
      auto outside = [](double x, double y) { return x < 0 || y < 0 || x > 640 || y > 480; };
      EXPECT_TRUE(outside(v[0], v[1]));
      EXPECT_TRUE(outside(v[v.size() - 2], v[v.size() - 1]));
      for (size_t i = 2; i + 6 <= v.size(); i += 6) {
        const double x0 = v[i - 2], y0 = v[i - 1];
        EXPECT_LT(offCurve(v[i + 4], v[i + 5]), 0.01);
        // The piece's middle: (P0 + 3 C1 + 3 C2 + P3) / 8.
        const double mx = (x0 + 3 * v[i] + 3 * v[i + 2] + v[i + 4]) / 8;
        const double my = (y0 + 3 * v[i + 1] + 3 * v[i + 3] + v[i + 5]) / 8;
        EXPECT_LT(offCurve(mx, my), 0.01) << "piece at " << x0 << "," << y0;
      }
    }
    EXPECT_EQ(paths, 2);
    EXPECT_EQ(branchSigns, (std::vector<int>{1, -1})) << "the paths are not the two branches";
  }
}

Figure ParabolaFigure(double x, double y) {
  Figure f;
  f.kind = Figure::Kind::kParabola;
  f.focusX = x;
  f.focusY = y;
  f.y2 = 470;
  f.colour = 14;
  return f;
}

// The director line's parabola: one quadratic Bezier piece whose points,
// all along it, are as far from the focus as from the directrix (about the
// pixel centres, to the document's three places), starting and ending
// outside the picture; so the drawing is the curve itself, at any size. A
// focus on the directrix has none.
TEST(SvgDocument, AParabolaIsOneQuadraticPieceOnTheCurveAcrossThePicture) {
  for (Point2 f2 : {Point2{389, 194}, Point2{320, 240}, Point2{320, 466.3}, Point2{200.5, 473.6},
                    Point2{639.7, 0.8}, Point2{0.2, 100}}) {
    SCOPED_TRACE(testing::Message() << f2.x << "," << f2.y);
    std::string svg = Document(ParabolaFigure(f2.x, f2.y));
    std::smatch m;
    const std::string n = "(-?[0-9]+\\.[0-9]{3})";
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("<path stroke=\"#ffff55\" d=\"M" + n + " " + n + "Q" + n +
                                                     " " + n + " " + n + " " + n + "\"/>")))
        << svg;
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = std::stod(m[i + 1]);
    auto outside = [](double x, double y) { return x < 0 || y < 0 || x > 640 || y > 480; };
    EXPECT_TRUE(outside(v[0], v[1]));
    EXPECT_TRUE(outside(v[4], v[5]));
    const double fx = f2.x + 0.5, fy = f2.y + 0.5, directrix = 470.5;
    int onScreen = 0;
    for (int i = 0; i <= 1000; ++i) {
      const double t = i / 1000.0, a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
      const double x = a * v[0] + b * v[2] + c * v[4], y = a * v[1] + b * v[3] + c * v[5];
      const double toFocus = std::hypot(x - fx, y - fy), toLine = std::fabs(y - directrix);
      // The printed places move each coordinate by half a thousandth at
      // most, and the piece's points, weighted means of them, as little.
      EXPECT_LT(std::fabs(toFocus - toLine), 1.5e-3) << "at t = " << t;
      onScreen += !outside(x, y);
    }
    EXPECT_GT(onScreen, 10);
  }
  EXPECT_EQ(Document(ParabolaFigure(300.5, 470)).find("<path"), std::string::npos) << "no curve";
}

}  // namespace
