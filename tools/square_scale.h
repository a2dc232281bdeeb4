// Scales the centred square of an RGB picture down to a square icon by area
// averaging: every output pixel is the mean of the source area it covers,
// partly covered source pixels weighted by the share that lies inside. One
// pixel wide lines (all the program draws) then stay visible as fainter lines
// instead of vanishing or aliasing, as point sampling would make them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Weights of the source pixels [first, first + count) for each output pixel
// of one axis, when `source` pixels shrink to `target` pixels.
struct AxisSpan {
  int first = 0;
  std::vector<double> weights;
};

inline std::vector<AxisSpan> AreaSpans(int source, int target) {
  std::vector<AxisSpan> spans(target);
  double step = static_cast<double>(source) / target;
  for (int i = 0; i < target; ++i) {
    double low = i * step, high = (i + 1) * step;
    int first = static_cast<int>(low);
    spans[i].first = first;
    for (int j = first; j < source && j < high; ++j) {
      double from = j < low ? low : j, to = j + 1 > high ? high : j + 1;
      spans[i].weights.push_back((to - from) / step);
    }
  }
  return spans;
}

// `rgb` holds width x height pixels of three bytes, row by row. Returns
// size x size pixels of three bytes.
inline std::vector<std::uint8_t> ScaleCentredSquare(const std::vector<std::uint8_t>& rgb,
                                                    int width, int height, int size) {
  int side = width < height ? width : height;
  int left = (width - side) / 2, top = (height - side) / 2;
  std::vector<AxisSpan> spans = AreaSpans(side, size);
  std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      const AxisSpan& row = spans[y];
      const AxisSpan& column = spans[x];
      for (std::size_t r = 0; r < row.weights.size(); ++r) {
        const std::uint8_t* line =
            &rgb[(static_cast<std::size_t>(top + row.first + r) * width + left + column.first) * 3];
        for (std::size_t c = 0; c < column.weights.size(); ++c) {
          double weight = row.weights[r] * column.weights[c];
          for (int k = 0; k < 3; ++k) sum[k] += weight * line[c * 3 + k];
        }
      }
      for (int k = 0; k < 3; ++k)
        icon[(static_cast<std::size_t>(y) * size + x) * 3 + k] = static_cast<std::uint8_t>(sum[k] + 0.5);
    }
  }
  return icon;
}
