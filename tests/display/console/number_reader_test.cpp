#include "display/console/number_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "common/stored_real.h"

namespace {

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string text) : text_(std::move(text)) {}
  int Next() override {
    if (at_ == text_.size()) return -1;
    return static_cast<unsigned char>(text_[at_++]);
  }
  size_t Consumed() const { return at_; }

 private:
  std::string text_;
  size_t at_ = 0;
};

struct Accepted {
  const char* input;
  Extended value;
};

TEST(NumberReader, AcceptsTheClassicRealSyntax) {
  const Accepted cases[] = {
      {"0.5", 0.5L},          {".5", 0.5L},           {"5e-1", 0.5L},
      {"5.", 5.0L},           {".", 0.0L},            {"+.", 0.0L},
      {"-0.3", -0.3L},        {"+2", 2.0L},           {"1E$A", 1e10L},
      {"1e$a", 1e10L},        {"2.5E+$2", 2.5e2L},    {"1e-$10", 1e-16L},
      {"1E4932", 1e4932L},    {"1e-4998", 0.0L},      {"00000000000000000001", 1.0L},
      {"1e0000000000004", 1e4L},  // leading zeros do not push the exponent out of range
      {".e5", 0.0L},
  };
  for (const auto& c : cases) {
    StringSource source(c.input);
    Extended value = -99;
    EXPECT_EQ(ReadNumber(source, value), NumberStatus::kNumber) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
  }
}

TEST(NumberReader, RefusesWhatIsNotANumber) {
  for (const char* input :
       {"abc", "0,5", "0.5x", "-", "+", "e5", "1e", "1e+", "1E$", "1e$g", "1e4999", "1e-4999",
        "1e$1387", "1e4933", "-1e4933", "1.2.3", "0x10", "1e5.0", "inf", "nan", "--1", "1e--1",
        "$A", "1$A"}) {
    StringSource source(input);
    Extended value = 0;
    EXPECT_EQ(ReadNumber(source, value), NumberStatus::kBadFormat) << input;
  }
}

TEST(NumberReader, SkipsBlanksAndEmptyLinesAndLeavesTheRestUnread) {
  StringSource source("  \t\n\r\n   -0.3   xyz\n");
  Extended value = 0;
  ASSERT_EQ(ReadNumber(source, value), NumberStatus::kNumber);
  EXPECT_EQ(static_cast<Extended>(StoredReal(value)), static_cast<Extended>(StoredReal(-0.3L)));
  // Only the run and the blank that closed it were taken.
  EXPECT_EQ(source.Consumed(), std::string("  \t\n\r\n   -0.3 ").size());
}

TEST(NumberReader, EveryCodeUpTo32IsABlank) {
  std::string blanks;
  for (int c = 1; c <= 32; ++c) blanks += static_cast<char>(c);
  StringSource source(blanks + "0.2" + static_cast<char>(0x7F));
  Extended value = 0;
  // Code 127 is above 32, so it belongs to the run and spoils it.
  EXPECT_EQ(ReadNumber(source, value), NumberStatus::kBadFormat);
  StringSource clean(blanks + "0.2" + static_cast<char>(31));
  ASSERT_EQ(ReadNumber(clean, value), NumberStatus::kNumber);
  EXPECT_EQ(value, 0.2L);
}

TEST(NumberReader, TakesAtMostSixtyFourCharacters) {
  // 64 characters form a number; whatever follows without a blank stays
  // unread and does not spoil it.
  std::string run = "0." + std::string(62, '5');
  StringSource source(run + "xyz");
  Extended value = 0;
  ASSERT_EQ(ReadNumber(source, value), NumberStatus::kNumber);
  EXPECT_NEAR(static_cast<double>(value), 0.5555555555555556, 1e-15);
  EXPECT_EQ(source.Consumed(), 64u);
  // Cut after 64 characters, "1e" has lost its exponent.
  StringSource cut(std::string(62, '0') + "1e5");
  EXPECT_EQ(ReadNumber(cut, value), NumberStatus::kBadFormat);
}

TEST(NumberReader, EndOfInputBeforeANumber) {
  for (const char* input : {"", "   ", "\n\n\n"}) {
    StringSource source(input);
    Extended value = 0;
    EXPECT_EQ(ReadNumber(source, value), NumberStatus::kEndOfInput) << '"' << input << '"';
  }
  StringSource last("0.25");  // a number closed by the end of input still counts
  Extended value = 0;
  EXPECT_EQ(ReadNumber(last, value), NumberStatus::kNumber);
  EXPECT_EQ(value, 0.25L);
}

}  // namespace
