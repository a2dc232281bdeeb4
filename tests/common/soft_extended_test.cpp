// The software extended type against the x87 hardware: every operation bit
// for bit on random and edge operands; Sin and Cos against a binary128
// reference where the hardware's own result is not the correctly rounded one.
#include "common/soft_extended.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)  // where the hardware type is there to compare with

#include <quadmath.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Bits {
  uint64_t sig;
  uint16_t se;
};

Bits BitsOf(long double x) {
  Bits b{};
  std::memcpy(&b.sig, &x, 8);
  std::memcpy(&b.se, reinterpret_cast<char*>(&x) + 8, 2);
  return b;
}

SoftExtended Soft(long double x) {
  Bits b = BitsOf(x);
  return SoftExtended::FromBits(b.se, b.sig);
}

// Same value and encoding; every NaN matches every NaN.
::testing::AssertionResult Same(long double expected, SoftExtended got) {
  if (std::isnan(expected) && got.IsNaN()) return ::testing::AssertionSuccess();
  Bits b = BitsOf(expected);
  if (b.se == got.SignExponent() && b.sig == got.Significand()) return ::testing::AssertionSuccess();
  char text[96];
  std::snprintf(text, sizeof text, "expected %04X:%016llX (%.21Lg), got %04X:%016llX", b.se,
                static_cast<unsigned long long>(b.sig), expected, got.SignExponent(),
                static_cast<unsigned long long>(got.Significand()));
  return ::testing::AssertionFailure() << text;
}

// Operands from every region: random significands with exponents near 1,
// across the range, near the overflow and underflow edges, denormals, and
// the special values.
__float128 Q(const char* text) { return strtoflt128(text, nullptr); }

std::vector<long double> Operands(int count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<long double> v = {0.0L, -0.0L, 1.0L, -1.0L, 0.5L, 2.0L, 3.0L, 0.1L, -0.7L,
                                LDBL_MAX, -LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, -LDBL_TRUE_MIN,
                                LDBL_MIN - LDBL_TRUE_MIN, INFINITY, -INFINITY, NAN,
                                1.0L + LDBL_EPSILON, 1.0L - LDBL_EPSILON / 2, 0x1p63L, 0x1p64L - 1};
  std::uniform_int_distribution<int> near(-70, 70), wide(-16440, 16383), edge(0, 3);
  while (static_cast<int>(v.size()) < count) {
    uint64_t sig = random() | (uint64_t{1} << 63);
    if (random() % 8 == 0) sig &= ~((uint64_t{1} << (random() % 64)) - 1);  // short significands
    int exponent;
    switch (edge(random)) {
      case 0: exponent = near(random); break;
      case 1: exponent = wide(random); break;
      case 2: exponent = 16383 - static_cast<int>(random() % 80); break;
      default: exponent = -16382 - static_cast<int>(random() % 70); break;
    }
    long double x = ldexpl(static_cast<long double>(sig), exponent - 63);
    v.push_back(random() % 2 ? -x : x);
  }
  return v;
}

TEST(SoftExtended, ArithmeticMatchesTheHardwareBitForBit) {
  std::vector<long double> a = Operands(3000, 1), b = Operands(3000, 2);
  std::mt19937_64 random(3);
  // Operand pairs close in size too, where subtraction cancels.
  for (int i = 0; i < 3000; ++i) {
    long double x = a[i];
    long double y = x * (1.0L + ldexpl(static_cast<long double>(random() % 1000) - 500, -70));
    a.push_back(x);
    b.push_back(random() % 2 ? y : -y);
  }
  int failures = 0;
  for (size_t i = 0; i < a.size() && failures < 10; ++i) {
    volatile long double x = a[i], y = b[i];
    SoftExtended sx = Soft(x), sy = Soft(y);
    auto check = [&](const char* op, long double expected, SoftExtended got) {
      auto result = Same(expected, got);
      if (!result) {
        ++failures;
        ADD_FAILURE() << op << " of " << static_cast<double>(x) << ", " << static_cast<double>(y)
                      << ": " << result.message();
      }
    };
    check("+", x + y, sx + sy);
    check("-", x - y, sx - sy);
    check("*", x * y, sx * sy);
    check("/", x / y, sx / sy);
    check("sqrt", sqrtl(x), Sqrt(sx));
    EXPECT_EQ(x == y, sx == sy);
    EXPECT_EQ(x < y, sx < sy);
    EXPECT_EQ(x <= y, sx <= sy);
    EXPECT_EQ(x > y, sx > sy);
    EXPECT_EQ(x != y, sx != sy);
  }
}

TEST(SoftExtended, ConversionsAreExactOrRoundedAsTheHardwareRounds) {
  for (long double x : Operands(4000, 4)) {
    SoftExtended s = Soft(x);
    EXPECT_TRUE(Same(x, SoftExtended(x)));                     // the constexpr path
    double d = static_cast<double>(x), ds = static_cast<double>(s);
    EXPECT_TRUE(std::isnan(d) ? std::isnan(ds) : std::memcmp(&d, &ds, 8) == 0) << d << " " << ds;
    EXPECT_TRUE(Same(static_cast<long double>(d), SoftExtended(d)));
    EXPECT_TRUE(Same(x, SoftExtended::FromBits(s.SignExponent(), s.Significand())));
    if (!std::isnan(x)) {
      long double back = static_cast<long double>(s);
      EXPECT_EQ(std::memcmp(&back, &x, 10), 0);
    }
    int32_t expected = !(x > -2147483649.0L && x < 2147483648.0L) ? INT32_MIN : static_cast<int32_t>(x);
    EXPECT_EQ(Trunc(s), expected) << static_cast<double>(x);
  }
  for (long long n : {0LL, 1LL, -1LL, 123456789LL, -9223372036854775807LL - 1, 9223372036854775807LL})
    EXPECT_TRUE(Same(static_cast<long double>(n), SoftExtended(n)));
  EXPECT_TRUE(Same(static_cast<long double>(~0ULL), SoftExtended(~0ULL)));
}

// The constants that formulas write as literals: on a binary128 platform they
// come from the 113-bit literal rounded to 64 bits; that must give the x87
// literal's value.
TEST(SoftExtended, BinaryQuadLiteralsRoundToTheX87Literals) {
  struct Constant {
    long double x87;
    __float128 quad;
  } constants[] = {
      {2.0L, Q("2.0")},          {230.0L, Q("230.0")},   {0.001L, Q("0.001")},   {0.07L, Q("0.07")},
      {0.93L, Q("0.93")},        {0.01L, Q("0.01")},     {114.0L, Q("114.0")},   {1.0L, Q("1.0")},
      {-2.0L, Q("-2.0")},        {4.0L, Q("4.0")},       {62.83185307179586L, Q("62.83185307179586")},
      {1.2566370614359172L, Q("1.2566370614359172")}, {6.283185307179586477L, Q("6.283185307179586477")},
      {-320.0L, Q("-320.0")},    {640.0L, Q("640.0")},   {-1.0L, Q("-1.0")},
      {0x1p-128L, ldexpq(1, -128)}, {0x1p127L - 0x1p86L, ldexpq(1, 127) - ldexpq(1, 86)},
      {-2147483649.0L, Q("-2147483649.0")}, {2147483648.0L, Q("2147483648.0")},
  };
  for (const auto& c : constants) {
    // Round the binary128 value to 64 bits the way the constexpr path does.
    __float128 a = c.quad < 0 ? -c.quad : c.quad;
    int exponent = 0;
    __float128 m = frexpq(a, &exponent);  // [0.5, 1)
    __float128 scaled = ldexpq(m, 64);
    unsigned long long high = static_cast<unsigned long long>(scaled);
    __float128 rest = scaled - high;
    if (rest > Q("0.5") || (rest == Q("0.5") && (high & 1))) ++high;
    long double rounded = ldexpl(static_cast<long double>(high), exponent - 64);
    if (c.quad < 0) rounded = -rounded;
    EXPECT_EQ(rounded, c.x87) << static_cast<double>(c.x87);
    EXPECT_TRUE(Same(c.x87, SoftExtended(c.x87)));
  }
}

// sin or cos rounded correctly from a binary128 evaluation; `sure` is false
// when the reference lies too close to a midpoint to tell.
long double Reference(long double x, bool cosine, bool& sure) {
  __float128 q = cosine ? cosq(static_cast<__float128>(x)) : sinq(static_cast<__float128>(x));
  long double nearest = static_cast<long double>(q);  // rounded to nearest by the library
  __float128 error = fabsq(q - static_cast<__float128>(nearest));
  __float128 ulp = static_cast<__float128>(nextafterl(fabsl(nearest), INFINITY) - fabsl(nearest));
  sure = fabsq(error - ulp / 2) > ldexpq(ulp, -40);  // binary128 has 49 bits to spare
  return nearest;
}

TEST(SoftExtended, SinAndCosAreCorrectlyRounded) {
  std::mt19937_64 random(5);
  std::vector<long double> xs = {0.0L, -0.0L, 1e-30L, 0x1p-16440L, 0.25L, 0.7853981633974483096L,
                                 1.5707963267948966192L, 3.1415926535897932385L, 6.2831853071795864769L,
                                 62.83185307179586L, 100.0L, -100.0L, 1e4L, 1e10L, 0x1p63L, 1e300L, LDBL_MAX};
  // The angles the program feeds them: 0, 0.01, ... as stored, and the
  // final offsets of 0.4 pi either way.
  for (int i = 0; i < 6300; i += 7) xs.push_back(static_cast<long double>(static_cast<double>(i) / 100));
  std::uniform_real_distribution<double> angle(-110, 110);
  for (int i = 0; i < 6000; ++i) {
    long double x = static_cast<long double>(angle(random)) + ldexpl(static_cast<long double>(random() >> 11), -110);
    xs.push_back(x);
  }
  // Near multiples of pi/2, where the reduction cancels most of the bits.
  for (int k = 1; k < 64; ++k) {
    long double m = static_cast<long double>(k * Q("1.5707963267948966192313216916397514"));
    xs.push_back(m);
    xs.push_back(nextafterl(m, 0));
    xs.push_back(nextafterl(m, INFINITY));
  }
  int hardwareWrong = 0, checked = 0;
  for (long double x : xs) {
    for (bool cosine : {false, true}) {
      SoftExtended got = cosine ? Cos(Soft(x)) : Sin(Soft(x));
      long double hardware = cosine ? cosl(x) : sinl(x);
      if (Same(hardware, got)) continue;
      bool sure = false;
      long double reference = Reference(x, cosine, sure);
      ASSERT_TRUE(sure) << "too close to call: " << static_cast<double>(x);
      EXPECT_TRUE(Same(reference, got)) << (cosine ? "cos " : "sin ") << static_cast<double>(x);
      EXPECT_FALSE(Same(reference, Soft(hardware)));
      ++hardwareWrong;
    }
    ++checked;
  }
  std::printf("Sin/Cos: %d arguments, the hardware's result not the nearest in %d cases\n", checked,
              hardwareWrong);
  // Where the hardware agrees with the reference, so must it; spot-check
  // specials.
  EXPECT_TRUE(Sin(Soft(INFINITY)).IsNaN());
  EXPECT_TRUE(Cos(Soft(NAN)).IsNaN());
  EXPECT_TRUE(Same(-0.0L, Sin(Soft(-0.0L))));
  EXPECT_TRUE(Same(1.0L, Cos(Soft(-0.0L))));
}

// strtold's correctly rounded conversion on random decimal strings from
// every part of the range, denormals and overflow included.
TEST(SoftExtended, DecimalConversionMatchesStrtold) {
  std::mt19937_64 random(6);
  std::vector<std::string> texts = {"0", "-0", "0.5", "0.7", "0.07", "0.93", "1e38", "2e38",
                                    "1.18973149535723176502e4932", "1.18973149535723176508e4932",
                                    "1e4932", "1.2e4932", "3.6e-4951", "1.8e-4951", "1.9e-4951",
                                    "1e-4960", "0.000", "123456789012345678901234567890",
                                    "0.1000000000000000000013552527156068805425093160010874271392822265625"};
  for (int i = 0; i < 3000; ++i) {
    std::string t = random() % 2 ? "-" : "";
    int digits = 1 + static_cast<int>(random() % 40);
    int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + random() % 10);
    }
    int exponentRange = random() % 3 == 0 ? 4998 : 40;
    t += "e" + std::to_string(static_cast<int>(random() % (2 * exponentRange + 1)) - exponentRange);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    errno = 0;
    long double expected = strtold(t.c_str(), nullptr);
    bool overflow = errno == ERANGE && std::isinf(expected);
    SoftExtended got;
    bool converted = SoftExtended::FromDecimal(t.c_str(), got);
    EXPECT_EQ(converted, !overflow) << t;
    if (converted && !overflow) {
      EXPECT_TRUE(Same(expected, got)) << t;
    }
  }
  SoftExtended ignored;
  for (const char* bad : {"", "-", "e5", "1e", "1x", "1.2.3", "+-1"})
    EXPECT_FALSE(SoftExtended::FromDecimal(bad, ignored)) << bad;
}

}  // namespace

#endif
