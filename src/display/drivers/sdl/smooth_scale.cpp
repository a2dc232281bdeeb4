/*
 * Turns a pair of sizes into sample tables for columns and rows, then blends pixels from them in
 * integer arithmetic. Resize comes first, since Covering and Scale work from the tables it fills.
 * Covering turns a box of source pixels into the box of area pixels that Scale has to redraw.
 */
#include "display/drivers/sdl/smooth_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr uint32_t kEvenBytes = 0x00FF00FF;

// `weight` / 256 of the way to `b`, two channels at a time in 16 bits each.
inline uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  const uint32_t keep = 256 - weight, take = weight;
  // The weights sum to 256, so a channel reaches at most 255 * 256 = 65280 and cannot carry into
  // its neighbour. The shift rounds down: 0 and 255 at weight 128 give 127.
  const uint32_t even = ((a & kEvenBytes) * keep + (b & kEvenBytes) * take) >> 8;
  const uint32_t odd = ((a >> 8 & kEvenBytes) * keep + (b >> 8 & kEvenBytes) * take) >> 8;
  return (even & kEvenBytes) | (odd & kEvenBytes) << 8;
}

}  // namespace

// The centre of area pixel i samples the picture at (i + 1/2) * ratio - 1/2;
// beyond the picture's outer pixel centres the outer pixel holds.
std::vector<SmoothScale::Sample> SmoothScale::Samples(int sourceSize, int size) {
  std::vector<Sample> samples(static_cast<size_t>(std::max(size, 0)));
  const double ratio = static_cast<double>(sourceSize) / size;
  for (int i = 0; i < size; ++i) {
    const double at = (i + 0.5) * ratio - 0.5;
    Sample& s = samples[static_cast<size_t>(i)];
    if (sourceSize < 2 || at <= 0) {
      s = {0, 0};
    } else if (at >= sourceSize - 1) {
      // Full weight on the last pixel keeps first + 1 inside the picture. From 640 to 960, i = 959
      // lands at 639.17 and becomes {638, 256}, while i = 1 lands at 0.5 and becomes {0, 128}.
      s = {sourceSize - 2, 256};
    } else {
      s.first = static_cast<int>(at);
      s.weight = static_cast<int>(std::lround((at - s.first) * 256));
    }
  }
  return samples;
}

void SmoothScale::Resize(int sourceWidth, int sourceHeight, int width, int height) {
  sourceWidth_ = sourceWidth;
  columns_ = Samples(sourceWidth, width);
  rows_ = Samples(sourceHeight, height);
}

PixelBox SmoothScale::Covering(const PixelBox& source) const {
  // The samples whose pair (first, first + 1) reaches into [from, to]; `first`
  // never falls along the area.
  auto range = [](const std::vector<Sample>& samples, int from, int to) {
    // Starts at from - 1 because that sample's second pixel is `from`: source column 10 is reached
    // by samples whose first is 9 or 10.
    auto low = std::ranges::lower_bound(samples, from - 1, {}, &Sample::first);
    auto high = std::ranges::lower_bound(low, samples.end(), to + 1, {}, &Sample::first);
    return std::pair<int, int>(low - samples.begin(), high - samples.begin());
  };
  const auto [left, right] = range(columns_, source.left, source.right);
  const auto [top, bottom] = range(rows_, source.top, source.bottom);
  if (right <= left || bottom <= top) return PixelBox();
  return {left, top, right - 1, bottom - 1};
}

void SmoothScale::Scale(const uint32_t* source, const PixelBox& part, uint32_t* out,
                        int outPitch) const {
  for (int y = part.top; y <= part.bottom; ++y) {
    const Sample& row = rows_[static_cast<size_t>(y)];
    const uint32_t* upper = source + static_cast<size_t>(row.first) * sourceWidth_;
    // With weight 0 the lower row is the upper one again, so a picture one row high is not read
    // past its end.
    const uint32_t* lower = upper + (row.weight ? sourceWidth_ : 0);
    uint32_t* line = out + static_cast<size_t>(y) * outPitch;
    for (int x = part.left; x <= part.right; ++x) {
      const Sample& column = columns_[static_cast<size_t>(x)];
      const int next = column.weight ? 1 : 0;
      const uint32_t top = Mix(upper[column.first], upper[column.first + next], column.weight);
      const uint32_t bottom = Mix(lower[column.first], lower[column.first + next], column.weight);
      line[x] = Mix(top, bottom, row.weight);
    }
  }
}
