// Each name takes the nearest place round its point that is on the screen
// and clear; where none is clear, the first on the screen.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "control/control.h"
#include "display/graphics.h"
#include "geometry/geometry.h"

namespace {

constexpr int kGlyph = 8;
// Tried in this order, so it must stay ascending for the nearest place to win. The array in
// PlaceLabels is sized from this list.
constexpr int kDistances[] = {2, 5, 9, 14, 20, 28};

struct Box {
  int left, top, right, bottom;
  // Edges are inclusive: with rows overlapping, a right edge of 10 meets a left edge of 10 but not
  // one of 11.
  bool Meets(const Box& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
  bool OnScreen() const {
    return left >= 0 && top >= 0 && right < kScreenWidth && bottom < kScreenHeight;
  }
};

Box Around(int x, int y, int reach) { return {x - reach, y - reach, x + reach, y + reach}; }

struct Point {
  int x, y;
  const char* text;
  int colour;
  int reach;  // the dot's (or the cross's) half size
};

// The places round (x, y) for a name w pixels wide, nearest first.
void Candidates(int x, int y, int w, Box* out) {
  int n = 0;
  for (int d : kDistances) {
    // The four corners come first, then right, left, below and above. For x = 100, w = 16 and d =
    // 2 the first box spans columns 102 to 117 and the second 82 to 97.
    const int places[8][2] = {
        {x + d, y + d},          {x - d - w, y + d},      {x + d, y - d - kGlyph},
        {x - d - w, y - d - kGlyph}, {x + d + 1, y - kGlyph / 2}, {x - d - 1 - w, y - kGlyph / 2},
        {x - w / 2, y + d + 1},  {x - w / 2, y - d - 1 - kGlyph}};
    for (const auto& p : places) out[n++] = {p[0], p[1], p[0] + w - 1, p[1] + kGlyph - 1};
  }
}

}  // namespace

LabelMarks PlaceLabels(const ProofMarks& proof) {
  const ProgramState& s = state;
  int16_t px = 0, py = 0;
  MapToScreen(s.cosT, s.sinT, px, py);  // P on the director
  // F1 stands first and Q last, so either can be left out by moving an end of the range. The order
  // is also precedence: an earlier name claims its place before a later one looks.
  Point all[4] = {{s.f1sx, s.f1sy, "F1", kLightCyan, 1},
                  {s.f2sx, s.f2sy, "F2", kLightCyan, 1},
                  {px, py, "P", kWhite, 1},
                  {proof.q.x, proof.q.y, "Q", kLightRed, kCrossArm}};
  const Point* first = DirectorLine() ? all + 1 : all;  // F1 has no part in the parabola
  const Point* last = proof.shown && proof.q.found && proof.q.onScreen ? all + 4 : all + 3;
  Box taken[4 + 4 + 1];
  int obstacles = 0;
  // The dots are all entered before a name is placed, or F1's name could cover P. Four dots, four
  // names and the proof's text fill the nine slots at most.
  for (const Point* p = first; p != last; ++p) taken[obstacles++] = Around(p->x, p->y, p->reach);
  if (proof.shown) taken[obstacles++] = {kProofTextLeft, kProofTextTop, kGlyph * static_cast<int>(proof.text.size()) - 1, kScreenHeight - 1};
  LabelMarks labels;
  for (const Point* p = first; p != last; ++p) {
    Box places[std::size(kDistances) * 8];
    Candidates(p->x, p->y, kGlyph * static_cast<int>(std::strlen(p->text)), places);
    const auto clear = [&](const Box& place) {
      const auto meets = [&](const Box& other) { return place.Meets(other); };
      return place.OnScreen() && std::none_of(taken, taken + obstacles, meets);
    };
    Box* end = std::end(places);
    const Box* chosen = std::find_if(places, end, clear);
    if (chosen == end)
      chosen = std::find_if(places, end, [](const Box& place) { return place.OnScreen(); });
    // With no place even on the screen, the nearest is used, so each point in the range still gets
    // its entry.
    if (chosen == end) chosen = places;
    labels.at[labels.count++] = {static_cast<int16_t>(chosen->left), static_cast<int16_t>(chosen->top), p->text, p->colour};
    // A pixel's gap between names.
    taken[obstacles++] = {chosen->left - 1, chosen->top - 1, chosen->right + 1, chosen->bottom + 1};
  }
  return labels;
}

void DrawLabels(const LabelMarks& labels, bool erase) {
  for (int i = 0; i < labels.count; ++i) {
    const Label& label = labels.at[i];
    SetColor(erase ? kBlack : label.colour);
    OutTextXY(label.x, label.y, label.text);
  }
}

// Needs the same marks that were drawn, since the positions are taken from them and not worked out
// again.
void RestoreLabels(const LabelMarks& labels) {
  for (int i = 0; i < labels.count; ++i) RestoreText(labels.at[i].x, labels.at[i].y, labels.at[i].text);
}
