#include "export/svg_export.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/surface/raster.h"
#include "export/file_recorder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Colour(const Raster& raster, int index) {
  Rgb c = raster.Shown(index);
  char text[8];
  // Seven characters, such as #ff8000, and the closing zero fill the buffer exactly.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// A pixel's centre: the raster's pixel (x, y) covers x ... x + 1.
std::string Centre(int v) { return std::to_string(v) + ".5"; }

// Carries its own fill, because the group around the figures sets fill to none.
std::string PixelRect(int x, int y, const std::string& colour) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" width=\"1\" height=\"1\" fill=\"" + colour + "\"/>\n";
}

// The glyphs as drawn on the raster, in runs of set pixels along each row.
std::string TextPath(const Figure& f, const std::string& colour) {
  static Raster scratch;
  FillRaster(scratch, 0);
  PlotText(scratch, f.x1, f.y1, f.text, 1);
  std::string d;
  int right = std::min(kScreenWidth, f.x1 + 8 * static_cast<int>(f.text.size()));
  for (int y = std::max(0, static_cast<int>(f.y1)); y < std::min(kScreenHeight, f.y1 + 8); ++y) {
    for (int x = std::max(0, static_cast<int>(f.x1)); x < right; ++x) {
      if (!scratch.pixels[y][x]) continue;
      int run = 1;
      while (x + run < right && scratch.pixels[y][x + run]) ++run;
      char step[64];
      std::snprintf(step, sizeof step, "M%d %dh%dv1h-%dz", x, y, run, run);
      d += step;
      x += run;  // on the clear pixel after the run, which the loop steps over
    }
  }
  if (d.empty()) return "";
  return "<path fill=\"" + colour + "\" d=\"" + d + "\"/>\n";
}

// An arc from startAngle to endAngle, counter-clockwise on the screen.
std::string ArcPath(const Figure& f, const std::string& colour) {
  double from = f.startAngle * kPi / 180, to = f.endAngle * kPi / 180;
  // An arc may pass through 0 degrees: from 350 to 10 becomes 350 to 370, a sweep of 20 degrees.
  // Without this the sweep would be negative and the large-arc flag wrong for sweeps over 180.
  if (to < from) to += 2 * kPi;
  double cx = f.x1 + 0.5, cy = f.y1 + 0.5;
  char d[160];
  // Sines are subtracted because y grows downwards. The sweep flag stays 0, which is
  // counter-clockwise on the screen; the flag before it picks the longer way round when the arc
  // exceeds half a turn.
  std::snprintf(d, sizeof d, "M%.3f %.3fA%u %u 0 %d 0 %.3f %.3f", cx + f.xRadius * std::cos(from),
                cy - f.yRadius * std::sin(from), f.xRadius, f.yRadius, to - from > kPi ? 1 : 0,
                cx + f.xRadius * std::cos(to), cy - f.yRadius * std::sin(to));
  return "<path stroke=\"" + colour + "\" d=\"" + d + "\"/>\n";
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// The conic as exact as SVG allows: an <ellipse> turned along F1F2, or each
// hyperbola branch as cubic pieces within a thousandth of a pixel, running
// past the picture for the viewBox to clip.
std::string ConicElement(const Figure& f, const std::string& colour) {
  const double x1 = f.x1 + 0.5, y1 = f.y1 + 0.5, x2 = f.focusX + 0.5, y2 = f.focusY + 0.5;
  const double half = std::hypot(x2 - x1, y2 - y1) / 2, a = f.xRadius / 2.0;
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  if (half < a) {
    const double degrees = std::atan2(y2 - y1, x2 - x1) * 180 / kPi;
    return "<ellipse cx=\"" + Number(mx) + "\" cy=\"" + Number(my) + "\" rx=\"" + Number(a) +
           "\" ry=\"" + Number(std::sqrt(a * a - half * half)) + "\" transform=\"rotate(" +
           Number(degrees) + " " + Number(mx) + " " + Number(my) + ")\" stroke=\"" + colour + "\"/>\n";
  }
  if (half == a) return "";  // no curve
  const double b = std::sqrt(half * half - a * a);
  const double ex = (x2 - x1) / (2 * half), ey = (y2 - y1) / (2 * half);
  // Every point farther from the centre than its farthest corner lies outside the picture.
  const double reach =
      std::hypot(std::max(mx, kScreenWidth - mx), std::max(my, kScreenHeight - my));
  const double end = std::asinh((reach + 2) / half);
  const int pieces = static_cast<int>(std::ceil(2 * end / 0.05));
  const double step = 2 * end / pieces;
  std::string out;
  for (int side : {1, -1}) {
    // A point of the branch and its derivative along s.
    struct Point {
      double x, y, dx, dy;
    };
    auto at = [&](double s) {
      const double along = side * a * std::cosh(s), across = b * std::sinh(s);
      const double dAlong = side * a * std::sinh(s), dAcross = b * std::cosh(s);
      return Point{mx + along * ex - across * ey, my + along * ey + across * ex,
                   dAlong * ex - dAcross * ey, dAlong * ey + dAcross * ex};
    };
    Point p = at(-end);
    // Piece by piece: a chain of + makes GCC warn of an impossible overlap.
    std::string d;
    auto point = [&d](const char* before, double x, double y) {
      d += before;
      d += Number(x);
      d += ' ';
      d += Number(y);
    };
    point("M", p.x, p.y);
    for (int i = 1; i <= pieces; ++i) {
      const Point q = at(-end + i * step);
      point("C", p.x + step / 3 * p.dx, p.y + step / 3 * p.dy);
      point(" ", q.x - step / 3 * q.dx, q.y - step / 3 * q.dy);
      point(" ", q.x, q.y);
      p = q;
    }
    out += "<path stroke=\"" + colour + "\" d=\"" + d + "\"/>\n";
  }
  return out;
}

// One quadratic Bezier is exactly a parabola: its ends beyond the picture,
// its control point where their tangents meet, as far past the vertex.
std::string ParabolaElement(const Figure& f, const std::string& colour) {
  const double fx = f.focusX + 0.5, fy = f.focusY + 0.5, directrix = f.y2 + 0.5;
  if (fy == directrix) return "";  // no curve
  const double vertex = (fy + directrix) / 2;
  const double edge = fy < directrix ? -2.0 : kScreenHeight + 2.0;
  const double reach = std::sqrt(2 * (fy - directrix) * (edge - vertex));
  std::string d = "M";  // appended to, not "M" + ...: GCC 12's -O3 wrongly warns of an overlap there
  d += Number(fx - reach) + " " + Number(edge) + "Q" + Number(fx) + " " + Number(2 * vertex - edge) +
       " " + Number(fx + reach) + " " + Number(edge);
  return "<path stroke=\"" + colour + "\" d=\"" + d + "\"/>\n";
}

std::string Element(const Figure& f, const Raster& raster) {
  std::string colour = Colour(raster, f.colour);
  switch (f.kind) {
    case Figure::Kind::kLine:
      if (f.x1 == f.x2 && f.y1 == f.y2) return PixelRect(f.x1, f.y1, colour);
      return "<line x1=\"" + Centre(f.x1) + "\" y1=\"" + Centre(f.y1) + "\" x2=\"" +
             Centre(f.x2) + "\" y2=\"" + Centre(f.y2) + "\" stroke=\"" + colour + "\"/>\n";
    case Figure::Kind::kCircle:
      return "<circle cx=\"" + Centre(f.x1) + "\" cy=\"" + Centre(f.y1) + "\" r=\"" +
             std::to_string(f.xRadius) + "\" stroke=\"" + colour + "\"/>\n";
    case Figure::Kind::kEllipse:
      if (!(f.startAngle == 0 && f.endAngle == 360)) return ArcPath(f, colour);
      return "<ellipse cx=\"" + Centre(f.x1) + "\" cy=\"" + Centre(f.y1) + "\" rx=\"" +
             std::to_string(f.xRadius) + "\" ry=\"" + std::to_string(f.yRadius) + "\" stroke=\"" +
             colour + "\"/>\n";
    case Figure::Kind::kPixel:
      return PixelRect(f.x1, f.y1, colour);
    case Figure::Kind::kText:
      return TextPath(f, colour);
    case Figure::Kind::kConic:
      return ConicElement(f, colour);
    case Figure::Kind::kParabola:
      return ParabolaElement(f, colour);
    case Figure::Kind::kClear:
      break;
  }
  return "";
}

class SvgRecorder : public FileRecorder {
 public:
  explicit SvgRecorder(std::string path) : FileRecorder(std::move(path)) {}
  void OnFigure(const Figure& figure) override { figures_.Add(figure); }
  bool OnFinal(const Raster& raster, const FrameChanges&, std::string& error) override {
    std::string document = SvgDocument(figures_, raster);
    if (!file_.Open(path_, error)) return false;
    errno = 0;
    if (std::fwrite(document.data(), 1, document.size(), file_.Stream()) != document.size())
      Fail(std::strerror(errno != 0 ? errno : EIO));
    return Commit(error);
  }

 private:
  FigureList figures_;
};

}  // namespace

void FigureList::Add(const Figure& figure) {
  if (figure.kind == Figure::Kind::kClear) {
    beneath.clear();
    seen.clear();
    return;
  }
  std::vector<Figure>& list = figure.beneath ? beneath : seen;
  std::erase_if(list, [&](const Figure& earlier) { return earlier.SameShape(figure); });
  if (figure.colour != 0) list.push_back(figure);
}

std::string SvgDocument(const FigureList& figures, const Raster& raster) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"640\" height=\"480\" "
      "viewBox=\"0 0 640 480\">\n"
      "<rect width=\"640\" height=\"480\" fill=\"" + Colour(raster, 0) + "\"/>\n"
      "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"square\">\n";
  for (const Figure& f : figures.beneath) out += Element(f, raster);
  for (const Figure& f : figures.seen) out += Element(f, raster);
  out += "</g>\n</svg>\n";
  return out;
}

std::unique_ptr<SurfaceRecorder> MakeSvgRecorder(const std::string& path) {
  return std::make_unique<SvgRecorder>(path);
}
