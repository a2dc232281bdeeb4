// The paper palette: every colour a figure is drawn in stands out from the
// white paper in greyscale, by WCAG's 4.5:1, whichever usual conversion a
// printer or a copier makes; the final picture's figures stay apart from
// one another in grey, the curve the strongest.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/colours.h"
#include "display/graphics.h"

namespace {

double Linear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The grey a colour turns into, as relative luminance (0 to 1): by the
// sRGB luminance, or by the older video luma of the encoded values.
double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
double LumaGrey(Rgb c) {
  return Linear(static_cast<uint8_t>(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b)));
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
// The grey level, 0 to 255, a luminance is shown as.
double GreyLevel(double luminance) {
  const double e = luminance <= 0.0031308 ? 12.92 * luminance : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
  return 255 * e;
}

struct Ink {
  int index;
  const char* drawn;
};

// Every colour a picture's figures or texts are drawn in.
constexpr Ink kInks[] = {
    {kGreen, "the auxiliary circle"},     {kRed, "the red construction, F1"},
    {kDarkGray, "the trace"},             {kLightBlue, "the blue construction"},
    {kLightGreen, "the proof's QF1"},     {kLightCyan, "the names of the points"},
    {kLightRed, "Q and the proof's QF2"}, {kLightMagenta, "the magenta construction"},
    {kYellow, "the curve, F2, texts"},    {kWhite, "the director circle, the chord, P"},
};

TEST(PaperPalette, TheBackgroundIsWhitePaper) {
  for (int index : {kBlack, kBlue}) {  // the background before and after SetBkColor(kBlue)
    const Rgb c = kPaperPalette[index];
    EXPECT_TRUE(c.r == 0xFF && c.g == 0xFF && c.b == 0xFF) << index;
  }
}

TEST(PaperPalette, EveryInkStandsOutFromThePaperInGrey) {
  const double paper = Luminance(kPaperPalette[kBlue]);
  for (const Ink& ink : kInks) {
    const Rgb c = kPaperPalette[ink.index];
    EXPECT_GE(Contrast(Luminance(c), paper), 4.5) << ink.drawn;
    EXPECT_GE(Contrast(LumaGrey(c), paper), 4.5) << ink.drawn << " (video luma)";
  }
}

// The figures of the final picture, two by two: a grey level at least 15
// apart (of 255), the curve's the darkest.
TEST(PaperPalette, TheFinalPicturesFiguresStayApartInGrey) {
  const int figures[] = {kYellow, kWhite, kGreen, kRed, kLightMagenta, kLightBlue};
  for (int a : figures)
    for (int b : figures) {
      if (a >= b) continue;
      const double apart =
          std::abs(GreyLevel(Luminance(kPaperPalette[a])) - GreyLevel(Luminance(kPaperPalette[b])));
      EXPECT_GE(apart, 15) << "indexes " << a << " and " << b;
    }
  for (const Ink& ink : kInks) {
    if (ink.index == kYellow) continue;
    EXPECT_LT(Luminance(kPaperPalette[kYellow]), Luminance(kPaperPalette[ink.index])) << ink.drawn;
  }
}

// The palette a picture is shown in is the chosen one, and back.
TEST(PaperPalette, UsePaperPaletteChoosesThePaletteShown) {
  Raster raster{};
  raster.background = kBlue;
  UsePaperPalette(true);
  const Rgb onPaper = raster.Shown(0), curveOnPaper = raster.Shown(kYellow);
  UsePaperPalette(false);
  const Rgb onScreen = raster.Shown(0);
  EXPECT_EQ(onPaper.r + onPaper.g + onPaper.b, 3 * 0xFF);
  EXPECT_EQ(curveOnPaper.r + curveOnPaper.g + curveOnPaper.b, 0);
  EXPECT_TRUE(onScreen.r == 0 && onScreen.g == 0 && onScreen.b == 0xAA);
}

}  // namespace
