// The number reader against strtold: 100,000 generated entries of the
// accepted form (with hexadecimal exponents, leading and trailing points,
// signs, long digit strings and exponents at the bounds), each converted
// and stored, must give what strtold and the store's rounding give; and
// entries spoilt by one stray character must be refused exactly when the
// form says so.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/stored_real.h"
#include "display/console/number_reader.h"
#include "support/reference_number.h"

namespace {

constexpr int kEntries = 100000;
constexpr Extended kStoreBound = 0x1p127L - 0x1p86L;

// One generated entry and what it must read as.
struct Entry {
  std::string text;
  std::string strtoldText;  // empty when the entry must be refused (106)
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Entry Next() {
    for (;;) {
      Entry entry;
      std::string sign = Pick({"", "", "+", "-"});
      std::string whole = Digits(Chance(0.2) ? 0 : Length());
      bool point = whole.empty() || Chance(0.6);
      std::string fraction = point ? Digits(Chance(0.3) ? 0 : Length()) : "";
      entry.text = sign + whole + (point ? "." : "") + fraction;
      long exponent = 0;
      bool refused = false;
      if (Chance(0.6)) {
        std::string expSign = Pick({"", "+", "-"});
        long value = ExponentValue();
        bool hex = Chance(0.3);
        std::string digits = hex ? Hex(value) : std::to_string(value);
        digits = std::string(Chance(0.1) ? Uniform(1, 6) : 0, '0') + digits;  // leading zeros
        entry.text += Pick({"E", "e"}) + expSign + (hex ? "$" : "") + digits;
        refused = value > 4998;
        exponent = expSign == "-" ? -value : value;
      }
      if (entry.text.size() > kMaxNumberRun) continue;
      if (!refused) {
        entry.strtoldText = sign + (whole.empty() ? "0" : whole) + "." + fraction + "e" +
                            std::to_string(exponent);
      }
      return entry;
    }
  }

  // An entry with one byte replaced or inserted, often leaving the form.
  std::string Spoil(std::string text) {
    static const char kStray[] = "xX.,+-eE$ g0_\x01\x7f\xff";
    char stray = kStray[Uniform(0, sizeof kStray - 2)];
    size_t at = static_cast<size_t>(Uniform(0, static_cast<int>(text.size())));
    if (Chance(0.5) && at < text.size())
      text[at] = stray;
    else
      text.insert(at, 1, stray);
    return text;
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string Pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + Uniform(0, static_cast<int>(choices.size()) - 1));
  }
  int Length() { return Chance(0.15) ? Uniform(20, 40) : Uniform(1, 12); }
  std::string Digits(int length) {
    std::string digits;
    for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + Uniform(0, 9));
    return digits;
  }
  std::string Hex(long value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, Chance(0.5) ? "%lx" : "%lX", value);
    return buffer;
  }
  long ExponentValue() {
    switch (Uniform(0, 3)) {
      case 0: return Uniform(0, 9);
      case 1: return Uniform(10, 60);
      case 2: return Uniform(4930, 4998);  // about the Extended range's ends
      default: return Uniform(4990, 5010);  // either side of the bound
    }
  }

  std::mt19937 random_;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int Next() override {
    return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : -1;
  }
  size_t consumed() const { return at_; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// What the program makes of a converted value: 205 past the store's
// bound, otherwise the stored bits.
std::string Stored(Extended value) {
  if (std::fabs(value) >= kStoreBound) return "205";
  return std::to_string(StoredReal(value).Bits());
}

bool SameExtended(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;  // the 80 bits, sign of zero included
}

TEST(NumberReaderDifferential, AgreesWithStrtoldAndTheStore) {
  Generator generator(20240601);
  int accepted = 0, refused = 0, stops205 = 0, disagreements = 0;
  for (int i = 0; i < kEntries; ++i) {
    Entry entry = generator.Next();
    std::string reference;
    ASSERT_EQ(ReferenceNumber(entry.text, reference), !entry.strtoldText.empty()) << entry.text;

    bool expectOk = !entry.strtoldText.empty();
    Extended expected = 0;
    if (expectOk) {
      errno = 0;
      expected = std::strtold(entry.strtoldText.c_str(), nullptr);
      if (errno == ERANGE && std::isinf(expected)) expectOk = false;  // beyond Extended
    }
    Extended value = 0;
    bool ok = ConvertNumber(entry.text.data(), entry.text.size(), value);
    if (ok != expectOk || (ok && (!SameExtended(value, expected) ||
                                  Stored(value) != Stored(expected)))) {
      if (++disagreements <= 10)
        ADD_FAILURE() << entry.text << ": read " << (ok ? "ok" : "refused") << ", expected "
                      << (expectOk ? entry.strtoldText : "refusal");
      continue;
    }
    ok ? ++accepted : ++refused;
    if (ok && Stored(value) == "205") ++stops205;

    // The same entry typed among blanks and followed by more text: the
    // reader takes exactly the run and the blank that ends it (a run of
    // the full 64 characters ends without looking further).
    std::string before(static_cast<size_t>(i % 5), i % 2 ? '\n' : ' ');
    StringSource source(before + entry.text + " rest");
    Extended read = 0;
    NumberStatus status = ReadNumber(source, read);
    EXPECT_EQ(status, ok ? NumberStatus::kNumber : NumberStatus::kBadFormat) << entry.text;
    if (ok) {
      EXPECT_TRUE(SameExtended(read, value)) << entry.text;
    }
    size_t closing = entry.text.size() < kMaxNumberRun ? 1 : 0;
    EXPECT_EQ(source.consumed(), before.size() + entry.text.size() + closing) << entry.text;
  }
  EXPECT_EQ(disagreements, 0);
  // The generator reaches every outcome.
  EXPECT_GT(accepted, kEntries / 2);
  EXPECT_GT(refused, 1000);
  EXPECT_GT(stops205, 1000);
}

TEST(NumberReaderDifferential, SpoiltEntriesFollowTheForm) {
  Generator generator(7);
  int refusedByForm = 0;
  for (int i = 0; i < kEntries / 4; ++i) {
    std::string text = generator.Spoil(generator.Next().text);
    std::string reference;
    bool inForm = ReferenceNumber(text, reference);
    Extended value = 0;
    bool ok = ConvertNumber(text.data(), text.size(), value);
    if (!inForm) {
      EXPECT_FALSE(ok) << text;
      ++refusedByForm;
      continue;
    }
    errno = 0;
    Extended expected = std::strtold(reference.c_str(), nullptr);
    bool expectOk = !(errno == ERANGE && std::isinf(expected));
    EXPECT_EQ(ok, expectOk) << text;
    if (ok && expectOk) {
      EXPECT_TRUE(SameExtended(value, expected)) << text;
    }
  }
  EXPECT_GT(refusedByForm, kEntries / 8);
}

}  // namespace
