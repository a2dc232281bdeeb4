// libFuzzer target for the number reader: arbitrary bytes as typed input.
// The reader must not crash, must not read past its input or beyond the run
// it takes, and must agree with the reference reader of the tests (an
// independent regular expression for the form, strtold for the value); the
// value, once stored, with a reference rounding (or its 205 stop).
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/stored_real.h"
#include "display/console/number_reader.h"
#include "support/reference_number.h"

namespace {

constexpr Extended kStoreBound = 0x1p127L - 0x1p86L;

#define REQUIRE(condition) \
  do {                     \
    if (!(condition)) __builtin_trap(); \
  } while (0)

// The input once, then end of input; reading on after the end is a fault.
class BytesSource : public ByteSource {
 public:
  BytesSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Next() override {
    REQUIRE(!ended_);
    if (at_ == size_) {
      ended_ = true;
      return -1;
    }
    return data_[at_++];
  }
  size_t consumed() const { return at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ended_ = false;
};

bool SameExtended(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// The store written once more, independently of StoredReal's bit work: the
// nearest value with a 40-bit significand, a tie away from zero (roundl),
// +0 below 2^-128, and the 205 stop from 2^127 up.
bool ReferenceStore(Extended x, Extended& stored) {
  int exponent = 0;
  Extended fraction = std::frexp(x, &exponent);  // x = fraction * 2^exponent, |fraction| in [0.5, 1)
  if (x == 0 || exponent - 1 < -128) {
    stored = 0.0L;
    return true;
  }
  stored = std::ldexp(std::round(std::ldexp(fraction, 40)), exponent - 40);
  return std::fabs(stored) < 0x1p127L;
}

// What the program does with a read value: the 205 stop, or the value as
// stored, each as the reference store says.
void CheckOutcome(Extended value) {
  REQUIRE(std::isfinite(value));
  Extended expected = 0;
  bool storable = ReferenceStore(value, expected);
  REQUIRE(storable == (std::fabs(value) < kStoreBound));
  if (!storable) return;      // run-time error 205 at the store
  StoredReal stored = value;  // must not stop the program
  REQUIRE(SameExtended(Extended(stored), expected));
}

// ConvertNumber on exactly these bytes (a heap copy, so that a read past
// the end is caught) against the independent form.
void CheckConvert(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> run(new char[size == 0 ? 1 : size]);
  std::memcpy(run.get(), data, size);
  Extended value = 0;
  bool ok = ConvertNumber(run.get(), size, value);
  std::string reference;
  if (!ReferenceNumber(std::string(run.get(), size), reference)) {
    REQUIRE(!ok);
    return;
  }
  errno = 0;
  Extended expected = std::strtold(reference.c_str(), nullptr);
  bool beyondExtended = errno == ERANGE && std::isinf(expected);
  REQUIRE(ok == !beyondExtended);
  if (ok) {
    REQUIRE(SameExtended(value, expected));
    CheckOutcome(value);
  }
}

void CheckRead(const uint8_t* data, size_t size) {
  BytesSource source(data, size);
  Extended value = 0;
  NumberStatus status = ReadNumber(source, value);
  size_t start = 0;
  while (start < size && data[start] <= 32) ++start;
  if (start == size) {
    REQUIRE(status == NumberStatus::kEndOfInput);
    return;
  }
  size_t end = start;
  while (end < size && end - start < kMaxNumberRun && data[end] > 32) ++end;
  // The run, and at most the one byte that closed it.
  REQUIRE(source.consumed() >= end && source.consumed() <= end + 1);
  Extended alone = 0;
  bool ok = ConvertNumber(reinterpret_cast<const char*>(data + start), end - start, alone);
  REQUIRE(status == (ok ? NumberStatus::kNumber : NumberStatus::kBadFormat));
  if (ok) {
    REQUIRE(SameExtended(value, alone));
    CheckOutcome(value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckConvert(data, size);
  CheckRead(data, size);
  return 0;
}
