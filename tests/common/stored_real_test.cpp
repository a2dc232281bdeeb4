#include "common/stored_real.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StoredReal, KeepsFortySignificantBits) {
  struct Case {
    Extended input;
    Extended expected;
  } cases[] = {
      {1.0L, 1.0L},
      {1.0L + 0x1p-39L, 1.0L + 0x1p-39L},                  // the last stored bit
      {1.0L + 0x1p-40L, 1.0L + 0x1p-39L},                  // a tie goes away from zero
      {-(1.0L + 0x1p-40L), -(1.0L + 0x1p-39L)},            // for negatives too
      {1.0L + 0x1p-40L - 0x1p-63L, 1.0L},                  // just below the tie: down
      {1.0L + 0x1p-40L + 0x1p-63L, 1.0L + 0x1p-39L},       // just above: up
      {2.0L - 0x1p-41L, 2.0L},                              // rounding carries into the exponent
      {3.0L + 0x1p-39L, 3.0L + 0x1p-38L},                   // 3: last place 2^-38, a tie
      {3.0L + 0x1p-40L, 3.0L},
      {0x1p-128L, 0x1p-128L},                               // the smallest StoredReal
  };
  for (const auto& c : cases) {
    StoredReal stored = c.input;
    EXPECT_EQ(static_cast<Extended>(stored), c.expected) << static_cast<double>(c.input);
  }
}

TEST(StoredReal, ZeroIsAlwaysPositiveAndTinyValuesVanish) {
  for (Extended tiny : {-0.0L, 0x1p-129L, -0x1p-129L, 0x1p-128L - 0x1p-160L, 0x1p-16000L}) {
    StoredReal stored = tiny;
    EXPECT_EQ(static_cast<Extended>(stored), 0.0L);
    EXPECT_FALSE(std::signbit(stored.Value()));
    EXPECT_EQ(stored.Bits(), 0u);
  }
}

TEST(StoredReal, SixByteImageHasBiasedExponentAndFraction) {
  EXPECT_EQ(StoredReal(1.0L).Bits(), 0x81u);                          // 2^0: exponent 129
  EXPECT_EQ(StoredReal(-1.0L).Bits(), (uint64_t{1} << 47) | 0x81u);
  EXPECT_EQ(StoredReal(1.5L).Bits(), (uint64_t{1} << 46) | 0x81u);    // top fraction bit
  EXPECT_EQ(StoredReal(0x1p-128L).Bits(), 0x01u);
}

TEST(StoredReal, LargestValueStoresAndTheBoundStops) {
  const Extended largest = 0x1p127L - 0x1p87L;
  EXPECT_EQ(static_cast<Extended>(StoredReal(largest)), largest);
  // Just below the midpoint to 2^127 still rounds down to the largest value.
  EXPECT_EQ(static_cast<Extended>(StoredReal(0x1p127L - 0x1p86L - 0x1p64L)), largest);
  EXPECT_EXIT(StoredReal(0x1p127L - 0x1p86L), testing::ExitedWithCode(205),
              "");
  EXPECT_EXIT(StoredReal(-2e38L), testing::ExitedWithCode(205), "");
}

TEST(StoredReal, DecimalFractionsRoundAsTheyShould) {
  // 0.7 is stored slightly below 0.7, so 230 * 0.7 truncates to 160.
  StoredReal seven = 0.7L;
  EXPECT_LT(static_cast<Extended>(seven), 0.7L);
  EXPECT_EQ(Trunc(seven * 230.0L), 160);
  // 0.07 and 0.93 are both stored a little above.
  EXPECT_GT(static_cast<Extended>(StoredReal(0.07L)), 0.07L);
  EXPECT_GT(static_cast<Extended>(StoredReal(0.93L)), 0.93L);
  // Eleven to twelve significant digits survive.
  EXPECT_NEAR(static_cast<double>(static_cast<Extended>(StoredReal(0.1L))), 0.1, 1e-12);
}

}  // namespace
