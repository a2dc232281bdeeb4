#include "display/drivers/overlay_screen.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "display/surface/raster.h"

namespace {

constexpr int kGlyph = 8;
constexpr int kRow = 10;  // a line of text: a glyph and a pixel above and below
constexpr int kLastTextLine = kGlyph;  // the picture's own last line of text
constexpr size_t kLineChars = (kScreenWidth - kGlyph) / kGlyph;  // a glyph's margin
constexpr char kBetween[] = "   ";

// The boxes and their texts: light on dark grey; on paper, the paper's
// white (the background's index) on its darkest ink but the curve's.
struct Inks {
  uint8_t box, text, notice;
};

Inks OverlayInks() {
  if (ShownPalette() == kPaperPalette) return {kWhite, kBlue, kBlue};
  return {kDarkGray, kWhite, kYellow};
}

bool Meets(const PixelBox& a, const PixelBox& b) {
  return !a.Empty() && !b.Empty() && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
         b.top <= a.bottom;
}

}  // namespace

// An entry longer than a line is cut at its spaces (a longer word at the line's end).
std::vector<std::string> OverlayScreen::Wrap(const std::vector<std::string>& entries, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string rest : entries)
    while (!rest.empty()) {
      size_t cut = rest.size() <= width ? rest.size() : rest.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      const std::string piece = rest.substr(0, cut);
      rest.erase(0, std::min(rest.find_first_not_of(' ', cut), rest.size()));
      if (line.empty()) {
        line = piece;
      } else if (line.size() + sizeof kBetween - 1 + piece.size() <= width) {
        line += kBetween + piece;
      } else {
        lines.push_back(line);
        line = piece;
      }
    }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool OverlayScreen::Set(const Overlay& overlay, double nowMs) {
  // A notice given shows from now; none leaves the last one to its time.
  if (!overlay.notice.empty()) noticeEndMs_ = nowMs + kNoticeMs;
  std::string notice = overlay.notice.empty() ? overlay_.notice : overlay.notice;
  overlay_ = overlay;
  overlay_.notice = std::move(notice);
  return Layout();
}

bool OverlayScreen::Update(double nowMs, bool fullScreen) {
  const bool expired = !overlay_.notice.empty() && nowMs >= noticeEndMs_;
  if (expired) overlay_.notice.clear();
  if (!expired && fullScreen == fullScreen_) return false;
  fullScreen_ = fullScreen;
  return Layout();
}

// The help across the picture's foot; caption, then notice, at its top right.
bool OverlayScreen::Layout() {
  std::vector<Box> old;
  old.swap(boxes_);
  const std::vector<std::string> help = Wrap(overlay_.help, kLineChars);
  // Above the picture's last text line, where the proof writes its sums.
  const int foot = kScreenHeight - kLastTextLine;
  const int helpTop = foot - (kRow * static_cast<int>(help.size()) + 2);
  for (size_t i = 0; i < help.size(); ++i) {
    const int top = helpTop + static_cast<int>(i) * kRow;
    PixelBox box;
    box.Add(0, top, kScreenWidth - 1, i + 1 == help.size() ? foot - 1 : top + kRow - 1);
    boxes_.push_back({box, 4, top + 2, help[i], OverlayInks().text});
  }
  int topLines = 0;
  auto addTop = [&](const std::string& text, uint8_t colour) {
    for (const std::string& line : Wrap({text}, kLineChars - 1)) {
      const int y = topLines++ * kRow;
      const int width = kGlyph * static_cast<int>(line.size()) + kGlyph;
      PixelBox box;
      box.Add(kScreenWidth - width, y, kScreenWidth - 1, y + kRow - 1);
      boxes_.push_back({box, box.left + kGlyph / 2, y + 1, line, colour});
    }
  };
  if (!overlay_.caption.empty() && (overlay_.captionAsked || fullScreen_)) addTop(overlay_.caption, OverlayInks().text);
  if (!overlay_.notice.empty()) addTop(overlay_.notice, OverlayInks().notice);
  auto seen = [](const Box& b) {
    return std::tie(b.text, b.colour, b.box.left, b.box.top, b.box.right, b.box.bottom);
  };
  if (std::ranges::equal(old, boxes_, {}, seen, seen)) return false;
  for (const Box& box : old) stale_.Add(box.box);
  for (const Box& box : boxes_) stale_.Add(box.box);
  return true;
}

const Raster& OverlayScreen::Compose(const Raster& raster, PixelBox& changed, PixelBox* overlaid) {
  if (overlaid) *overlaid = PixelBox();
  if (boxes_.empty() && stale_.Empty()) {
    composedOk_ = false;
    return raster;
  }
  PixelBox area = changed;
  if (!composedOk_) area.Whole();
  area.Add(stale_);
  if (overlaid) *overlaid = composedOk_ ? stale_ : area;  // boxes painted again unchanged change nothing
  stale_ = PixelBox();
  CopyBox(*composed_, raster, area);
  composed_->background = raster.background;
  composedOk_ = true;
  for (const Box& box : boxes_) {
    const PixelBox& b = box.box;
    if (!Meets(b, area)) continue;
    for (int y = b.top; y <= b.bottom; ++y)
      std::memset(&composed_->pixels[y][b.left], OverlayInks().box, static_cast<size_t>(b.Width()));
    PlotText(*composed_, box.textX, box.textY, box.text, box.colour);
    area.Add(b);
  }
  changed = area;
  return *composed_;
}
