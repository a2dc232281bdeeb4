// The animation for F2 anywhere: the frames' lines, the wipe that puts the
// conic back, the final picture and its labels, and the proof's marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "control/control.h"
#include "export/svg_export.h"
#include "support/files.h"
#include "display/surface/raster.h"
#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr int kSpace = ' ';

struct Focus {
  Extended x, y;
  bool line = false;  // the director line, not the circle
};

class Conics : public testing::Test {
 protected:
  void TearDown() override {
    UseDirectorLine(false);
    modes.proof = false;
    UseTrace(false);
  }
};

// P for angle t, worked out apart from the program: on the director
// circle, or on the director line, its visible part swept once a turn at
// an even pace from the screen's left edge to its right.
void PAt(double t, bool line, double& px, double& py) {
  if (!line) {
    px = std::cos(t), py = std::sin(t);
    return;
  }
  const double turns = t / (2 * M_PI);
  px = (-320 + (turns - std::floor(turns)) * 640) / 230.0;
  py = -1;
}


std::vector<std::unique_ptr<Raster>> AnimateFrames(Focus f2, int count) {
  std::vector<std::unique_ptr<Raster>> frames;
  UseDirectorLine(f2.line);
  OpenScene(f2.x, f2.y);
  AddSurfaceRecorder(std::make_unique<FrameGrabber>(frames));
  ScriptKey(count, kSpace);
  Animate();
  ClearSurfaceRecorders();
  return frames;
}

// The conic the picture shows for the state's F2, drawn on its own (none
// for F2 on the circle).
void PlotFocusConic(Raster& raster, uint8_t colour) {
  const ProgramState& s = state;
  if (FocusConic() == ConicKind::kNone) return;
  if (DirectorLine()) {
    PlotParabola(raster, 320 + s.f2x.Value() * 230, 240 - s.f2y.Value() * 230, 470, colour);
    return;
  }
  PlotConic(raster, s.f1sx, s.f1sy, 320 + s.f2x.Value() * 230, 240 - s.f2y.Value() * 230, 230,
            colour);
}

// Pixel distance from the centre of (x, y) to the perpendicular bisector of
// P (on the circle or the line) and F2, through the plain mapping.
double OffBisector(int x, int y, double t, double fx, double fy, bool line) {
  double px = 0, py = 0;
  PAt(t, line, px, py);
  const double dx = fx - px, dy = fy - py;
  const double wx = (x - 320) / 230.0, wy = (240 - y) / 230.0;
  return std::fabs(dx * (wx - (fx + px) / 2) + dy * (wy - (fy + py) / 2)) / std::hypot(dx, dy) * 230;
}

// Every frame's white line, off the director circle, is that frame's
// bisector of P and F2: outside the circle and on it every white pixel
// lies on it, and there are as many as the line across the screen has;
// inside, the chord's pixels are there. F2 = (1, 0) falls on P at t = 0:
// that frame draws nothing. With the director line every line is across,
// for F2 above it, below it and on it.
TEST_F(Conics, EveryFramesWhiteLineIsItsBisector) {
  struct Case {
    Focus f2;
    bool across;
  } cases[] = {{{1.2L, 0.3L}, true},  {{-1.3L, -0.9L}, true}, {{0.6L, 0.8L}, true},
               {{1.0L, 0.0L}, true},  {{0.5L, 0.3L}, false},  {{-0.1L, -0.95L}, false},
               {{0.3L, 0.2L, true}, true}, {{0.0L, -0.5L, true}, true}, {{-0.4L, -1.02L, true}, true},
               {{1.3L, 1.0L, true}, true}, {{0.5L, -1.0L, true}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.f2.x) << ", " << static_cast<double>(c.f2.y));
    const int count = 160;
    auto frames = AnimateFrames(c.f2, count);
    ASSERT_EQ(frames.size(), static_cast<size_t>(count));
    const double fx = state.f2x.Value(), fy = state.f2y.Value();
    StoredReal t = 0.0L;
    for (int frame = 0; frame < count; ++frame, t = t + StoredReal(0.01L)) {
      const Raster& picture = *frames[frame];
      int on = 0, off = 0;
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
          if (picture.pixels[y][x] != kWhite) continue;
          if (c.f2.line ? y == 470 : std::fabs(std::hypot(x - 320, y - 240) - 230) < 1.5)
            continue;  // the director
          // The ends truncated to pixels (less than one each way), then
          // the walk between them (half a pixel).
          if (OffBisector(x, y, t.Value(), fx, fy, c.f2.line) < 2)
            ++on;
          else
            ++off;
        }
      if (c.f2.x == 1.0L && frame == 0) {
        EXPECT_EQ(on + off, 0) << "P on F2: no line";
        continue;
      }
      double px = 0, py = 0;
      PAt(t.Value(), c.f2.line, px, py);
      const double dx = fx - px, dy = fy - py, length = std::hypot(dx, dy);
      if (c.across) {
        EXPECT_EQ(off, 0) << "frame " << frame << ": white off the bisector";
        // Across the screen: about as many pixels as the line's longer
        // extent on the screen, less where it crosses the director circle.
        const double mx = 320 + 230 * (fx + px) / 2, my = 240 - 230 * (fy + py) / 2;
        const double ux = -dy, uy = -dx;  // along the line, y down
        double low = -1e9, high = 1e9;
        for (auto [p0, u, limit] : {std::tuple{mx, ux, 639.0}, std::tuple{my, uy, 479.0}}) {
          if (u == 0) continue;
          double a = (0 - p0) / u, b = (limit - p0) / u;
          low = std::max(low, std::min(a, b));
          high = std::min(high, std::max(a, b));
        }
        const double extent = (high - low) * std::max(std::fabs(ux), std::fabs(uy));
        EXPECT_GT(on, 0.9 * extent - 10) << "frame " << frame;
      } else {
        const double reach = std::fabs(dx * (fx + px) / 2 + dy * (fy + py) / 2) / length;
        EXPECT_GT(on, 2 * std::sqrt(1 - reach * reach) * 230 * 0.7) << "frame " << frame;
      }
    }
  }
}

// The frames as the plain loop draws them, worked out on a raster of the
// test's own: each frame's lines drawn, shown, drawn again in colour 0,
// then the conic and both circles drawn again. Animate puts the figures
// back from the figure layer instead; every frame must be this one's.
TEST_F(Conics, EveryFrameIsThePlainLoopsFrame) {
  for (Focus f2 : {Focus{0.5L, 0.3L}, Focus{1.2L, 0.3L}, Focus{0.6L, 0.8L}, Focus{-0.3L, 1.02L},
                   Focus{0.3L, 0.2L, true}, Focus{-0.4L, -1.02L, true}, Focus{0.5L, -1.0L, true}}) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(f2.x) << ", " << static_cast<double>(f2.y));
    const int count = 300;
    auto frames = AnimateFrames(f2, count);
    ASSERT_EQ(frames.size(), static_cast<size_t>(count));
    static Raster picture;
    FillRaster(picture, 0);
    const ProgramState& s = state;
    // The director, and the auxiliary figure where the midpoints lie: with
    // the line the tangent at the vertex, midway between F2 and the line.
    int16_t vertexColumn = 0, vertexRow = 0;
    MapToScreen(0.0L, (s.f2y - 1.0L) / 2.0L, vertexColumn, vertexRow);
    auto plotDirector = [&] {
      if (f2.line)
        PlotLine(picture, 0, 470, 639, 470, kWhite);
      else
        PlotCircle(picture, s.f1sx, s.f1sy, 230, kWhite);
    };
    auto plotAuxiliary = [&] {
      if (!f2.line)
        PlotCircle(picture, s.centreX, s.centreY, 114, kGreen);
      else if (FocusConic() != ConicKind::kNone)
        PlotLine(picture, 0, vertexRow, 639, vertexRow, kGreen);
    };
    plotDirector();
    if (!f2.line) PlotPixel(picture, s.f1sx, s.f1sy, kRed);
    PlotPixel(picture, s.f2sx, s.f2sy, kYellow);
    StoredReal t = 0.0L;
    auto plotLines = [&](const ConstructionEnds& e, uint8_t colour) {
      if (e.lines >= 1) PlotLine(picture, e.x[0], e.y[0], e.x[1], e.y[1], colour);
      if (e.lines == 3) {
        PlotLine(picture, e.x[0], e.y[0], e.x[2], e.y[2], colour);
        PlotLine(picture, e.x[1], e.y[1], e.x[2], e.y[2], colour);
      }
    };
    for (int frame = 0; frame < count; ++frame, t = t + StoredReal(0.01L)) {
      const ConstructionEnds ends = PlaceConstruction(t);
      plotLines(ends, kWhite);
      ASSERT_EQ(CountDifferences(*frames[frame], picture), 0) << "frame " << frame;
      plotLines(ends, kBlack);
      if (f2.line) {  // the curve over the tangent at its vertex
        plotAuxiliary();
        plotDirector();
        PlotFocusConic(picture, kYellow);
        continue;
      }
      PlotFocusConic(picture, kYellow);
      plotDirector();
      plotAuxiliary();
    }
    if (f2.line && FocusConic() != ConicKind::kNone) {
      // The midpoint of P and F2 lies on the tangent at the vertex.
      EXPECT_NEAR(240 - 230 * state.midY.Value(), vertexRow, 1);
    }
  }
}

// Whether `text` is on the picture at (x, y), every pixel of its glyphs
// yellow.
bool TextDrawn(const Raster& picture, int x, int y, const std::string& text) {
  static Raster mask;
  std::memset(mask.pixels, 0, sizeof mask.pixels);
  PlotText(mask, x, y, text, 1);
  for (int row = 0; row < kScreenHeight; ++row)
    for (int column = 0; column < kScreenWidth; ++column)
      if (mask.pixels[row][column] && picture.pixels[row][column] != kYellow) return false;
  return true;
}

// The final picture for any focus: the three constructions in their
// colours (outside the circle three lines across the screen), the conic,
// and F1 and F2 below their foci once they are 16 pixels apart.
// With the director line F2 alone is named: F1 has no part in the parabola.
TEST_F(Conics, TheFinalPictureHasItsConstructionsConicAndLabels) {
  struct Case {
    Focus f2;
    bool labels;
  } cases[] = {{{0.5L, 0.3L}, true},   {{1.2L, 0.3L}, true},    {{0.6L, 0.8L}, true},
               {{0.05L, 0.04L}, false}, {{0.0L, -0.07L}, true}, {{-1.3L, -1.0L}, true},
               {{0.3L, 0.2L, true}, true}, {{0.05L, 0.04L, true}, true}, {{-0.2L, -1.0L, true}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.f2.x) << ", " << static_cast<double>(c.f2.y)
                                    << (c.f2.line ? " line" : ""));
    UseDirectorLine(c.f2.line);
    OpenScene(c.f2.x, c.f2.y);
    ScriptKey(20, kSpace);
    Animate();
    const Raster& picture = CurrentRaster();
    const ProgramState& s = state;
    EXPECT_TRUE(TextDrawn(picture, 0, 0, "esc"));
    EXPECT_EQ(TextDrawn(picture, s.f1sx - 5, s.f1sy + 5, "F1"), c.labels && !c.f2.line);
    EXPECT_EQ(TextDrawn(picture, s.f2sx - 5, s.f2sy + 5, "F2"), c.labels);
    for (int colour : {kRed, kLightMagenta, kLightBlue}) EXPECT_GT(CountColour(picture, colour), 200);
    static Raster conic;
    FillRaster(conic, 0);
    PlotFocusConic(conic, 1);
    int missing = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) missing += conic.pixels[y][x] && picture.pixels[y][x] != kYellow;
    EXPECT_EQ(missing, 0) << "the conic is drawn last but the texts";
    if (FocusConic() == ConicKind::kNone) {  // no curve: yellow only in the texts
      int outside = 0;
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
          bool inText = (y < 8 && x < 24) || (y >= s.f1sy + 5 && y < s.f1sy + 13 && x >= s.f1sx - 5 && x < s.f1sx + 11) ||
                        (y >= s.f2sy + 5 && y < s.f2sy + 13 && x >= s.f2sx - 5 && x < s.f2sx + 11);
          outside += picture.pixels[y][x] == kYellow && !inText;
        }
      EXPECT_EQ(outside, 0);
    }
  }
}

// Q is where the bisector touches: QF2 = QP, so QF1 + QF2 is 1 for the
// ellipse and QF1 - QF2 is +-1 for the hyperbola; on the screen Q's pixel
// (truncated, less than a pixel each way) changes each distance by less
// than a pixel and a half, and the text says the sums.
TEST_F(Conics, TheProofsQTouchesTheCurve) {
  const std::regex sumText(R"(QF1 \+ QF2 = ([0-9.]+) \+ ([0-9.]+) = (1\.000))");
  const std::regex differenceText(R"(QF1 - QF2 = ([0-9.]+) - ([0-9.]+) = (-?1\.000))");
  for (Focus f2 : {Focus{0.5L, 0.0L}, Focus{0.5L, 0.3L}, Focus{0.0L, 0.0L}, Focus{1.2L, 0.3L},
                   Focus{-0.4L, 1.0L}}) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(f2.x) << ", " << static_cast<double>(f2.y));
    OpenScene(f2.x, f2.y);
    const ConicKind conic = FocusConic();
    const double fx = 320 + state.f2x.Value() * 230, fy = 240 - state.f2y.Value() * 230;
    int onScreen = 0;
    for (StoredReal t = 0.0L; t < 6.28L; t = t + StoredReal(0.05L)) {
      PlaceConstruction(t);
      const ProofMarks proof = PlaceProof();
      const ContactPoint& q = proof.q;
      ASSERT_TRUE(q.found) << t.Value();
      std::smatch m;
      const bool hyperbola = conic == ConicKind::kHyperbola;
      if (hyperbola) {
        EXPECT_NEAR(std::fabs(q.distanceF1 - q.distanceF2), 1, 1e-9);
        ASSERT_TRUE(std::regex_match(proof.text, m, differenceText)) << proof.text;
      } else {
        EXPECT_NEAR(q.distanceF1 + q.distanceF2, 1, 1e-9);
        ASSERT_TRUE(std::regex_match(proof.text, m, sumText)) << proof.text;
      }
      // The numbers are QF1, QF2 and what the sign between them makes of
      // them, each to three places.
      const double first = std::stod(m[1]), second = std::stod(m[2]), third = std::stod(m[3]);
      EXPECT_NEAR(first, q.distanceF1, 5e-4) << proof.text;
      EXPECT_NEAR(second, q.distanceF2, 5e-4) << proof.text;
      EXPECT_NEAR(third, hyperbola ? first - second : first + second, 1.5e-3) << proof.text;
      if (!q.onScreen) continue;
      ++onScreen;
      const double r1 = std::hypot(q.x - 320, q.y - 240), r2 = std::hypot(q.x - fx, q.y - fy);
      const double miss = conic == ConicKind::kHyperbola ? std::fabs(std::fabs(r1 - r2) - 230)
                                                         : std::fabs(r1 + r2 - 230);
      EXPECT_LT(miss, 2.9) << "Q's pixel at t = " << t.Value();
      // Its marks end at Q: F1Q from F1, QF2 at F2, QP at P.
      EXPECT_EQ(q.toF1.x1, q.x);
      EXPECT_EQ(q.toF1.y1, q.y);
    }
    EXPECT_GT(onScreen, 20);
  }
}

// With the director line, Q is where the perpendicular to the line at P
// meets the bisector: above P, on the parabola y = (b - 1) / 2 + (x -
// a)^2 / (2 (b + 1)) of F2 = (a, b), as far from F2 as from P, and the text
// says so with that frame's number. F2 on the line has no Q.
TEST_F(Conics, TheProofsQOfTheLineIsOnTheParabolaAboveP) {
  const std::regex text(R"(QF2 = QP = ([0-9]+\.[0-9]{3}))");
  for (Focus f2 : {Focus{0.3L, 0.2L, true}, Focus{0.0L, 0.0L, true}, Focus{-0.4L, -1.02L, true},
                   Focus{1.3L, 1.0L, true}, Focus{0.5L, -1.0L, true}}) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(f2.x) << ", " << static_cast<double>(f2.y));
    UseDirectorLine(true);
    OpenScene(f2.x, f2.y);
    const double a = state.f2x.Value(), b = state.f2y.Value();
    int onScreen = 0;
    for (StoredReal t = 0.0L; t < 6.28L; t = t + StoredReal(0.05L)) {
      PlaceConstruction(t);
      const ProofMarks proof = PlaceProof();
      const ContactPoint& q = proof.q;
      if (f2.y == -1.0L) {
        EXPECT_FALSE(q.found);
        EXPECT_EQ(proof.text, "no Q: the bisector is parallel to the perpendicular at P");
        continue;
      }
      ASSERT_TRUE(q.found) << t.Value();
      double px = 0, py = 0;
      PAt(t.Value(), true, px, py);
      const double qy = (b - 1) / 2 + (px - a) * (px - a) / (2 * (b + 1));
      const double qp = std::fabs(qy + 1), qf2 = std::hypot(px - a, qy - b);
      EXPECT_NEAR(q.distanceP, qp, 1e-6);
      EXPECT_NEAR(q.distanceF2, qf2, 1e-6);
      EXPECT_NEAR(q.distanceF2, q.distanceP, 1e-9);
      std::smatch m;
      ASSERT_TRUE(std::regex_match(proof.text, m, text)) << proof.text;
      EXPECT_NEAR(std::stod(m[1]), qp, 5e-4 + 1e-9) << proof.text;
      EXPECT_FALSE(q.toF1.shown) << "no F1 in the parabola";
      if (!q.onScreen) continue;
      ++onScreen;
      EXPECT_NEAR(q.x, 320 + px * 230, 1) << t.Value();
      EXPECT_NEAR(q.y, 240 - qy * 230, 1) << t.Value();
      // QP runs down the perpendicular to P on the line.
      EXPECT_EQ(q.toP.x1, q.toP.x2);
      EXPECT_EQ(q.toP.y2, 470);
    }
    if (f2.y != -1.0L) {
      EXPECT_GT(onScreen, 2);
    }
  }
}

// With the proof shown each frame carries its own marks, and only its
// own: the light green of F1Q and the light red of QF2, QP and the cross
// lie on that frame's segments, the text line at the bottom; the wipe
// takes the last frame's away, the trace's grey and the conic stay. With
// the director line there is no F1Q.
TEST_F(Conics, TheProofsMarksComeAndGoWithTheirFrame) {
  for (bool trace : {false, true}) {
    for (Focus f2 : {Focus{0.5L, 0.3L}, Focus{1.2L, 0.3L}, Focus{0.3L, 0.2L, true}}) {
      SCOPED_TRACE(testing::Message() << static_cast<double>(f2.x) << ", " << static_cast<double>(f2.y)
                                      << (trace ? " traced" : ""));
      modes.proof = true;
      UseTrace(trace);
      auto frames = AnimateFrames(f2, 40);
      modes.proof = false;
      UseTrace(false);
      ASSERT_EQ(frames.size(), 40u);
      StoredReal t = 0.0L;
      for (int frame = 0; frame < 40; ++frame, t = t + StoredReal(0.01L)) {
        PlaceConstruction(t);
        const ProofMarks proof = PlaceProof();
        static Raster marks;
        FillRaster(marks, 0);
        auto plot = [&](const ScreenSegment& g, uint8_t colour) {
          if (g.shown) PlotLine(marks, g.x1, g.y1, g.x2, g.y2, colour);
        };
        plot(proof.q.toF1, kLightGreen);
        plot(proof.q.toF2, kLightRed);
        plot(proof.q.toP, kLightRed);
        if (proof.q.onScreen) {
          PlotLine(marks, proof.q.x - 2, proof.q.y, proof.q.x + 2, proof.q.y, kLightRed);
          PlotLine(marks, proof.q.x, proof.q.y - 2, proof.q.x, proof.q.y + 2, kLightRed);
        }
        const Raster& picture = *frames[frame];
        int stray = 0;
        for (int y = 0; y < kScreenHeight; ++y)
          for (int x = 0; x < kScreenWidth; ++x) {
            uint8_t p = picture.pixels[y][x];
            if ((p == kLightGreen || p == kLightRed) && marks.pixels[y][x] == 0) ++stray;
          }
        EXPECT_EQ(stray, 0) << "frame " << frame << ": marks of another frame";
        // The cross at Q has all four arms, to their ends.
        if (proof.q.onScreen)
          for (const auto& [dx, dy] : {std::pair{-2, 0}, std::pair{2, 0}, std::pair{0, -2}, std::pair{0, 2}}) {
            const int x = proof.q.x + dx, y = proof.q.y + dy;
            if (x < 0 || y < 0 || x >= kScreenWidth || y >= 464) continue;  // off it, or under the text
            EXPECT_EQ(picture.pixels[y][x], kLightRed) << "frame " << frame << ": the arm to " << dx << "," << dy;
          }
        if (f2.line) {
          EXPECT_EQ(CountColour(picture, kLightGreen), 0);
        } else {
          EXPECT_GT(CountColour(picture, kLightGreen), 20);
        }
        EXPECT_TRUE(TextDrawn(picture, 0, 472, proof.text)) << proof.text;
      }
      if (trace) {
        EXPECT_GT(CountColour(*frames.back(), kDarkGray), 500);
      }
      EXPECT_GT(CountColour(*frames.back(), kYellow), 300);
    }
  }
}

// Stopped with the proof shown, the final picture carries the proof of its
// red construction, and so does its SVG: F1Q in light green, QF2, QP and
// the cross in light red, the text as glyphs; none of the frames' marks.
TEST_F(Conics, TheProofOfTheFinalPictureIsInItsSvg) {
  TempDir folder;
  const std::string path = folder.Path("proof.svg");
  UseExplore(true);
  OpenScene(1.2L, 0.3L);
  AddSurfaceRecorder(MakeSvgRecorder(path));
  ScriptKey(2, 'q');
  ScriptKey(30, 'x');
  Animate();
  std::string error;
  ASSERT_TRUE(RecordFinalPicture(error)) << error;
  ClearSurfaceRecorders();
  UseExplore(false);
  const std::string svg = ReadWholeFile(path);
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("stroke=\"#55ff55\""), 1) << "F1Q";
  EXPECT_EQ(count("stroke=\"#ff5555\""), 4) << "QF2, QP and the cross";
  EXPECT_EQ(count("<path fill=\"#ffff55\""), 4) << "\"esc\", F1, F2 and the proof's text";
  EXPECT_GT(CountColour(CurrentRaster(), kLightGreen), 20);
}

}  // namespace
