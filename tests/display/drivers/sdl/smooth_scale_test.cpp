#include "display/drivers/sdl/smooth_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48;  // a small picture of the screen's aspect

struct Area {
  int width, height;
};

std::vector<uint32_t> RandomPicture(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture(kWidth * kHeight);
  for (uint32_t& p : picture) p = random();
  return picture;
}

std::vector<uint32_t> ScaleAll(const SmoothScale& scale, const std::vector<uint32_t>& picture,
                               const Area& area) {
  std::vector<uint32_t> out(static_cast<size_t>(area.width) * area.height);
  scale.Scale(picture.data(), {0, 0, area.width - 1, area.height - 1}, out.data(), area.width);
  return out;
}

class SmoothScaleTest : public testing::TestWithParam<Area> {};

// A picture of one colour stays that colour, edges and corners too; the
// area's corners take the picture's corners.
TEST_P(SmoothScaleTest, KeepsOneColourAndTheCorners) {
  SmoothScale scale;
  scale.Resize(kWidth, kHeight, GetParam().width, GetParam().height);
  std::vector<uint32_t> flat(kWidth * kHeight, 0xFF1234AB);
  for (uint32_t p : ScaleAll(scale, flat, GetParam())) ASSERT_EQ(p, 0xFF1234ABu);

  std::vector<uint32_t> picture = RandomPicture(3);
  std::vector<uint32_t> out = ScaleAll(scale, picture, GetParam());
  const int w = GetParam().width, h = GetParam().height;
  if (w >= kWidth && h >= kHeight) {  // enlarged: the corner pixels sample the corners
    EXPECT_EQ(out[0], picture[0]);
    EXPECT_EQ(out[w - 1], picture[kWidth - 1]);
    EXPECT_EQ(out[static_cast<size_t>(h - 1) * w], picture[(kHeight - 1) * kWidth]);
    EXPECT_EQ(out.back(), picture.back());
  }
}

// What the window relies on: a changed picture pixel changes no area pixel
// outside what Covering names for it, and scaling just that part gives
// what scaling everything gives.
TEST_P(SmoothScaleTest, ACoveredPartScaledAloneMatchesTheWhole) {
  SmoothScale scale;
  scale.Resize(kWidth, kHeight, GetParam().width, GetParam().height);
  std::vector<uint32_t> picture = RandomPicture(5);
  std::vector<uint32_t> shown = ScaleAll(scale, picture, GetParam());
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    const int x = static_cast<int>(random() % kWidth), y = static_cast<int>(random() % kHeight);
    const int tw = 1 + static_cast<int>(random() % 4), th = 1 + static_cast<int>(random() % 4);
    const PixelBox tile = {x, y, std::min(x + tw, kWidth) - 1, std::min(y + th, kHeight) - 1};
    for (int ty = tile.top; ty <= tile.bottom; ++ty)
      for (int tx = tile.left; tx <= tile.right; ++tx) picture[ty * kWidth + tx] = random();
    const PixelBox part = scale.Covering(tile);
    scale.Scale(picture.data(), part, shown.data(), GetParam().width);
    const std::vector<uint32_t> whole = ScaleAll(scale, picture, GetParam());
    ASSERT_EQ(shown, whole) << "tile " << tile.left << "," << tile.top << " to " << tile.right << ","
                            << tile.bottom << ", covered by " << part.left << "," << part.top << " to "
                            << part.right << "," << part.bottom;
  }
}

INSTANTIATE_TEST_SUITE_P(Areas, SmoothScaleTest,
                         testing::Values(Area{102, 77}, Area{160, 120}, Area{64, 48}, Area{50, 37},
                                         Area{1000, 13}),
                         [](const testing::TestParamInfo<Area>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// Between two pixels the colour goes smoothly, channel by channel, each
// channel on its own (no carry from one into the next).
TEST(SmoothScale, MixesEachChannelOnItsOwn) {
  SmoothScale scale;
  scale.Resize(2, 2, 8, 2);
  const std::vector<uint32_t> picture = {0x00FF00FF, 0xFF00FF00, 0x00FF00FF, 0xFF00FF00};
  std::vector<uint32_t> out(16);
  scale.Scale(picture.data(), {0, 0, 7, 1}, out.data(), 8);
  for (int x = 1; x < 8; ++x) {
    const uint32_t a = out[x - 1], b = out[x];
    EXPECT_GE(b >> 24 & 0xFF, a >> 24 & 0xFF) << "channel 3 rises at " << x;
    EXPECT_LE(b >> 16 & 0xFF, a >> 16 & 0xFF) << "channel 2 falls at " << x;
    EXPECT_GE(b >> 8 & 0xFF, a >> 8 & 0xFF) << "channel 1 rises at " << x;
    EXPECT_LE(b & 0xFF, a & 0xFF) << "channel 0 falls at " << x;
    const int sum = static_cast<int>((b >> 24 & 0xFF) + (b >> 16 & 0xFF));
    EXPECT_NEAR(sum, 0xFF, 1) << "the two mixes add up at " << x;
  }
  EXPECT_EQ(out[0], picture[0]);
  EXPECT_EQ(out[7], picture[1]);
}

}  // namespace
