// The overlay the window lays over its picture: the help whole, wrapped
// onto as many lines as it needs; the caption in full screen or when
// asked; a notice for a moment; and never any of it in the picture kept
// for a save.
#include "display/drivers/overlay_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/control.h"
#include "display/surface/raster.h"
#include "support/test_support.h"

namespace {

std::unique_ptr<Raster> Blue() {
  auto r = std::make_unique<Raster>();
  std::memset(r->pixels, 0, sizeof r->pixels);
  r->background = kBlue;
  r->touched.Whole();
  return r;
}

TEST(OverlayScreen, WrapsEveryEntryWholeOntoLinesThatFit) {
  const std::vector<std::string> entries = KeysShown(true, false);
  const std::vector<std::string> lines = OverlayScreen::Wrap(entries, 79);
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 79u) << line;
    joined += (joined.empty() ? "" : "   ") + line;
  }
  std::string expected;
  for (const std::string& entry : entries) expected += (expected.empty() ? "" : "   ") + entry;
  EXPECT_EQ(joined, expected) << "every entry, in order, none cut";
  for (const std::string& entry : entries) EXPECT_NE(joined.find(entry), std::string::npos) << entry;
  // An entry longer than a line breaks at its spaces.
  const std::vector<std::string> long_ = OverlayScreen::Wrap({std::string(50, 'a') + " " + std::string(50, 'b')}, 79);
  EXPECT_EQ(long_, (std::vector<std::string>{std::string(50, 'a'), std::string(50, 'b')}));
}

// Each line of the help, the caption and the notice lies on the screen,
// the boxes clear of each other, and the picture stays the picture.
TEST(OverlayScreen, LaysItsBoxesOverThePictureNeverIntoIt) {
  auto picture = Blue();
  PlotText(*picture, 0, 472, "QF1 + QF2", kYellow);
  OverlayScreen screen;
  Overlay overlay;
  overlay.help = KeysShown(true, false);
  overlay.caption = "F2 = (0.50, 0.30) ellipse";
  overlay.captionAsked = true;
  overlay.notice = "saved ellipse-envelope-20270104-000000.png";
  screen.Set(overlay, 0);
  PixelBox changed = picture->touched;
  const Raster& shown = screen.Compose(*picture, changed);
  const auto boxes = screen.Boxes();
  ASSERT_EQ(boxes.size(), OverlayScreen::Wrap(overlay.help, 79).size() + 2);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const PixelBox& b = boxes[i].box;
    EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right < kScreenWidth && b.bottom < kScreenHeight) << boxes[i].text;
    EXPECT_GE(boxes[i].textX + 8 * static_cast<int>(boxes[i].text.size()) - 1, 0);
    EXPECT_LE(boxes[i].textX + 8 * static_cast<int>(boxes[i].text.size()), kScreenWidth) << boxes[i].text;
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const PixelBox& o = boxes[j].box;
      EXPECT_TRUE(b.right < o.left || o.right < b.left || b.bottom < o.top || o.bottom < b.top)
          << boxes[i].text << " / " << boxes[j].text;
    }
    EXPECT_EQ(shown.pixels[b.top][b.right], kDarkGray) << boxes[i].text;
  }
  EXPECT_NE(&shown, picture.get());
  EXPECT_EQ(CountColour(*picture, kDarkGray), 0) << "the picture itself has nothing of the overlay";
  EXPECT_EQ(shown.pixels[471][1], kDarkGray) << "the help's band";
  EXPECT_NE(shown.pixels[479][1], kDarkGray) << "the proof's line, under the help, left in sight";
}

// On paper as on the screen, the help, the caption and the notice stand out
// from their boxes, and the boxes from the picture's background.
TEST(OverlayScreen, ItsTextsStandOutInEitherPalette) {
  auto luminance = [](Rgb c) {
    auto linear = [](uint8_t v) {
      const double x = v / 255.0;
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  auto contrast = [&](Rgb a, Rgb b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
  };
  for (bool paper : {false, true}) {
    SCOPED_TRACE(paper ? "on paper" : "on the screen");
    UsePaperPalette(paper);
    auto picture = Blue();
    OverlayScreen screen;
    Overlay overlay;
    overlay.help = {"Esc ends"};
    overlay.caption = "F2 = (0.50, 0.30) ellipse";
    overlay.captionAsked = true;
    overlay.notice = "saved here";
    screen.Set(overlay, 0);
    PixelBox changed = picture->touched;
    const Raster& shown = screen.Compose(*picture, changed);
    for (const auto& box : screen.Boxes()) {
      const Rgb back = shown.Shown(shown.pixels[box.box.top][box.box.left]);
      EXPECT_GE(contrast(shown.Shown(box.colour), back), 4.5) << box.text;
      EXPECT_GE(contrast(back, shown.Shown(0)), 1.5) << box.text << ": the box against the background";
    }
  }
  UsePaperPalette(false);
}

// The caption shows in full screen, or in a window when asked; the notice
// goes by itself after its time, and what it covered comes back.
TEST(OverlayScreen, TheCaptionFollowsFullScreenAndTheNoticeGoesByItself) {
  auto picture = Blue();
  OverlayScreen screen;
  Overlay overlay;
  overlay.caption = "F2 = (0.50, 0.00) ellipse";
  screen.Set(overlay, 0);
  PixelBox changed = picture->touched;
  EXPECT_EQ(screen.Compose(*picture, changed).pixels[1][639], 0) << "a window: no caption unless asked";
  EXPECT_TRUE(screen.Update(0, true));
  changed = PixelBox();
  EXPECT_EQ(screen.Compose(*picture, changed).pixels[1][639], kDarkGray) << "full screen: the caption";
  EXPECT_FALSE(changed.Empty());
  EXPECT_TRUE(screen.Update(0, false));
  changed = PixelBox();
  EXPECT_EQ(screen.Compose(*picture, changed).pixels[1][639], 0);

  Overlay notice;
  notice.notice = "saved x.png";
  screen.Set(notice, 1000);
  changed = PixelBox();
  EXPECT_EQ(screen.Compose(*picture, changed).pixels[1][639], kDarkGray) << "the notice";
  EXPECT_FALSE(screen.Update(1000 + kNoticeMs - 1, false));
  Overlay later;  // an overlay without a notice leaves it to its time
  screen.Set(later, 1500);
  changed = PixelBox();
  EXPECT_EQ(screen.Compose(*picture, changed).pixels[1][639], kDarkGray);
  EXPECT_TRUE(screen.Update(1000 + kNoticeMs, false));
  changed = PixelBox();
  const Raster& after = screen.Compose(*picture, changed);
  EXPECT_EQ(std::memcmp(after.pixels, picture->pixels, sizeof picture->pixels), 0) << "gone, the picture back";
}

}  // namespace
