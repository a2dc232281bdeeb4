#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/geometry.h"
#include "support/test_support.h"

namespace {

constexpr Extended kAngleLimit = 62.83185307179586L;

// Every value a placement leaves in the state, bit for bit.
struct Placed {
  double values[21];
  int16_t screen[6];

  static Placed Of(const ProgramState& s) {
    Placed p{};
    const StoredReal reals[] = {s.cosT,   s.sinT,   s.midX,   s.midY,   s.dirX,   s.dirY,  s.lineC,
                                s.ptX[1], s.ptY[1], s.ptX[2], s.ptY[2], s.ptX[3], s.ptY[3], s.quadA,
                                s.quadB,  s.quadC,  s.disc};
    for (size_t i = 0; i < std::size(reals); ++i) p.values[i] = reals[i].Value();
    for (int i = 0; i < 3; ++i) p.screen[i] = s.sx[i + 1], p.screen[3 + i] = s.sy[i + 1];
    return p;
  }
  bool operator==(const Placed& other) const {
    return std::memcmp(this, &other, sizeof *this) == 0;
  }
};

class PlacementMemo : public testing::Test {
 protected:
  void SetUp() override {
    OpenMemorySurface();
    state.f2y = 0.0L;
  }
};

// The frames' angles, passed twice: the second time every placement is
// copied back, and it must be exactly the one worked out the first time.
TEST_F(PlacementMemo, AnglesComingRoundAgainGiveTheSamePlacement) {
  for (Extended focus : {0.3141L, -0.998L}) {
    SCOPED_TRACE(static_cast<double>(focus));
    state.f2x = focus;
    std::vector<Placed> first;
    // t = 0 leaves the scratch values as they stand: the same before each pass.
    state.quadA = state.quadB = state.quadC = state.disc = 3.0L;
    StoredReal t = 0.0L;
    for (int frame = 0; frame < 6284; ++frame) {
      PlaceConstruction(t);
      first.push_back(Placed::Of(state));
      t = t + 0.01L;
      if (t > kAngleLimit) t = 0.0L;
    }
    state.quadA = state.quadB = state.quadC = state.disc = 3.0L;
    t = 0.0L;
    for (int frame = 0; frame < 6284; ++frame) {
      PlaceConstruction(t);
      ASSERT_TRUE(Placed::Of(state) == first[frame]) << "frame " << frame;
      t = t + 0.01L;
      if (t > kAngleLimit) t = 0.0L;
    }
  }
}

// A new focus is a new placement, even at an angle already kept.
TEST_F(PlacementMemo, AChangedFocusIsWorkedOutAnew) {
  state.f2x = 0.5L;
  PlaceConstruction(0.01L);
  const Placed atHalf = Placed::Of(state);
  state.f2x = -0.7L;
  PlaceConstruction(0.01L);
  const Placed atMinus = Placed::Of(state);
  EXPECT_NE(atMinus.screen[0], atHalf.screen[0]) << "the chord moves with the focus";
  state.f2x = 0.5L;
  PlaceConstruction(0.01L);
  EXPECT_TRUE(Placed::Of(state) == atHalf);
}

// At t = 0 the lines are parallel to the axes and the intersection's
// scratch values are not written: a copied-back placement leaves them as
// they stand too, and one that wrote them puts them back.
TEST_F(PlacementMemo, ScratchValuesAreCopiedBackOnlyWhereTheyWereWritten) {
  state.f2x = 0.25L;
  for (int pass = 0; pass < 2; ++pass) {
    const Extended before = 7.0L + pass;  // another value each time
    state.quadA = before;
    PlaceConstruction(0.0L);
    EXPECT_EQ(static_cast<Extended>(state.quadA), before) << "pass " << pass;
  }
  PlaceConstruction(0.02L);
  const double written = state.quadA.Value();
  EXPECT_NE(written, 7.0);
  state.quadA = 7.0L;
  PlaceConstruction(0.02L);
  EXPECT_EQ(state.quadA.Value(), written);
}

}  // namespace
