/*
 * Checks the conversions between block bytes and shown edit values. percent and seconds turn a
 * byte into the value the edit shows, and pwmByte and timeByte turn an edited value back into a
 * byte. Round trips cover every byte, and typed cases cover values an edit can hold. Out-of-range
 * PWM values are compared with an independent modular-arithmetic reference, out-of-range times
 * with hand-worked low bytes, and both encoders must give 0 for NaN, infinities and products that
 * overflow.
 */
#include "params/level_conversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// All 256 bytes must survive percent followed by pwmByte; the message shows the percent that was
// displayed.
TEST(LevelRoundTripTest, EveryPwmByteComesBackUnchanged) {
  for (int b = 0; b <= 255; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(pwmByte(percent(byte)), byte) << "byte " << b << " shown as " << percent(byte);
  }
}

// Only bytes 0 to 102 are checked, the range of the time edit; bytes 83, 87, 91, 95 and 99 come
// back one lower, e.g. 83 is shown as 8.466 and written as 82.
TEST(LevelRoundTripTest, TimeBytesComeBackUnchangedExceptFiveThatDropByOne) {
  for (int b = 0; b <= 102; ++b) {
    const bool drops = b == 83 || b == 87 || b == 91 || b == 95 || b == 99;
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(timeByte(seconds(byte)), drops ? b - 1 : b) << "byte " << b;
  }
}

TEST(LevelShownValueTest, KeepsTheirPrecision) {
  // The edit receives a float for percent and a double for seconds.
  EXPECT_EQ(percent(153), 60.0f);
  EXPECT_EQ(percent(255), 100.0f);
  EXPECT_EQ(seconds(83), 8.466);  // shown as 8.466 s, written back as 82
  // seconds(102) must differ from the float product, so seconds does not compute in float.
  EXPECT_NE(seconds(102), static_cast<double>(102 * 0.102f));
}

// operator<< prints only the name, so gtest reports each case by name; the friend does not stop
// aggregate initialisation as {name, value, byte}.
struct TypedCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const TypedCase& c) { return os << c.name; }
  double value;
  int byte;
};

class TypedPwmTest : public ::testing::TestWithParam<TypedCase> {};

// The cases show truncation after rounding the product: 60 * 255 = 15300 gives 153, but 29 * 255 =
// 7395 gives 73, not 74.
TEST_P(TypedPwmTest, EncodesTypedPercent) {
  EXPECT_EQ(pwmByte(GetParam().value), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedPwmTest,
    ::testing::Values(TypedCase{"Sixty", 60.0, 153}, TypedCase{"EditMinimum", 29.0, 73},
                      // 34.9 * 255 is the tie 8899.5, which goes to the even 8900.
                      TypedCase{"TieGoesToEven", 34.9, 89}, TypedCase{"FiftyFourNine", 54.9, 140},
                      TypedCase{"Full", 100.0, 255}),
    [](const auto& info) { return info.param.name; });

class TypedTimeTest : public ::testing::TestWithParam<TypedCase> {};

// Times are truncated, not rounded: 1.0 s gives 9 and 10.5 s gives 102, although both lie closer
// to the byte above.
TEST_P(TypedTimeTest, EncodesTypedSeconds) {
  EXPECT_EQ(timeByte(GetParam().value), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedTimeTest,
    ::testing::Values(TypedCase{"OneStep", 0.2, 1}, TypedCase{"OneSecond", 1.0, 9},
                      TypedCase{"FiveSeconds", 5.0, 49}, TypedCase{"TenSeconds", 10.0, 98},
                      TypedCase{"EditMaximum", 10.5, 102}),
    [](const auto& info) { return info.param.name; });

// Independent reference for the PWM byte of an out-of-range edit: r = M * 2^e
// exactly, so (|r| mod 25600) comes from modular arithmetic on the mantissa,
// and the truncated quotient's low byte from that.
std::uint8_t ReferencePwmByte(double value) {
  // nearbyint uses the current rounding mode, which by default sends ties to even, matching the
  // typed tie case.
  const double r = std::nearbyint(value * 255.0);
  int exponent = 0;
  // frexp splits |r| into a fraction in [0.5, 1) and an exponent, so |r| = fraction * 2^exponent;
  // for r = 0 both are 0.
  const double fraction = std::frexp(std::fabs(r), &exponent);
  // fraction * 2^53 is an exact integer below 2^53, and |r| = mantissa * 2^shift.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int shift = exponent - 53;
  std::uint64_t magnitudeMod = 0;
  if (shift < 0) {
    magnitudeMod = (mantissa >> -shift) % 25600;  // r is an integer below 2^53
  } else {
    magnitudeMod = mantissa % 25600;
    // Each doubling modulo 25600 applies one power of two, so huge values such as 1e300 never need
    // a wider integer.
    for (; shift > 0; --shift) magnitudeMod = magnitudeMod * 2 % 25600;
  }
  // Because 25600 = 256 * 100, dividing the remainder by 100 gives floor(|r| / 100) modulo 256
  // directly.
  const auto quotientMod = static_cast<unsigned>(magnitudeMod / 100);
  // Negative quotients wrap: 12 gives 244; a quotient of 0 gives 256u, which the byte cast turns
  // into 0.
  return static_cast<std::uint8_t>(r < 0 ? 256u - quotientMod : quotientMod);
}

struct WildCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const WildCase& c) { return os << c.name; }
  double value;
};

class WildPwmTest : public ::testing::TestWithParam<WildCase> {};

// -7e305 and 1e300 stay finite when multiplied by 255, so they belong here and not among the zero
// cases.
TEST_P(WildPwmTest, TakesLowByteOfExactQuotient) {
  const double v = GetParam().value;
  EXPECT_EQ(pwmByte(v), ReferencePwmByte(v));
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, WildPwmTest,
    ::testing::Values(WildCase{"Negative", -5.0}, WildCase{"SmallNegative", -0.1},
                      WildCase{"JustAboveFull", 100.5}, WildCase{"Billion", 1e9},
                      WildCase{"BeyondInt64", 1e20}, WildCase{"NegativeBeyondInt64", -1e20},
                      WildCase{"BeyondInt128", 1e40}, WildCase{"NearDoubleLimit", 1e300},
                      WildCase{"NegativeNearDoubleLimit", -7e305}),
    [](const auto& info) { return info.param.name; });

TEST(WildPwmTest, ReferenceAgreesWithHandWorkedValues) {
  // -5 % -> -1275 -> quotient -12 -> 244; 1e9 % -> 2.55e9 -> 128 modulo 256.
  EXPECT_EQ(ReferencePwmByte(-5.0), 244);
  EXPECT_EQ(ReferencePwmByte(1e9), 128);
}

struct ZeroCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const ZeroCase& c) { return os << c.name; }
  double value;
};

class NonFiniteTest : public ::testing::TestWithParam<ZeroCase> {};

// A product with 255 that overflows, as at DBL_MAX / 255, counts like NaN and infinity and must
// give 0.
TEST_P(NonFiniteTest, BothEncodersGiveZero) {
  EXPECT_EQ(pwmByte(GetParam().value), 0);
  EXPECT_EQ(timeByte(GetParam().value), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Unrepresentable, NonFiniteTest,
    ::testing::Values(ZeroCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                      ZeroCase{"PlusInfinity", std::numeric_limits<double>::infinity()},
                      ZeroCase{"MinusInfinity", -std::numeric_limits<double>::infinity()},
                      ZeroCase{"DoubleMax", std::numeric_limits<double>::max()},
                      ZeroCase{"MinusDoubleMax", -std::numeric_limits<double>::max()},
                      // The bound DBL_MAX / 255 rounds up: times 255 it overflows.
                      ZeroCase{"AtTheBound", DBL_MAX / 255.0}, ZeroCase{"AtTheNegativeBound", -DBL_MAX / 255.0}),
    [](const auto& info) { return info.param.name; });

class WildTimeTest : public ::testing::TestWithParam<TypedCase> {};

// 30 s gives 294.1, truncated to 294, whose low byte is 38; -0.05 s truncates to 0 instead of
// wrapping.
TEST_P(WildTimeTest, TakesLowByteOfTruncatedProduct) {
  EXPECT_EQ(timeByte(GetParam().value), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, WildTimeTest,
    ::testing::Values(
        // -5 s -> -49.02 -> -49 -> 207; 30 s -> 294.1 -> 294 -> 38.
        TypedCase{"Negative", -5.0, 207}, TypedCase{"SmallNegativeTruncatesToZero", -0.05, 0},
        TypedCase{"WrapsPast255", 30.0, 38},
        // Floats from 2^31 on are multiples of 256.
        TypedCase{"Billion", 1e9, 0}, TypedCase{"BeyondInt64", 1e30, 0},
        TypedCase{"ProductLeavesFloatRange", 3.4e38, 0}, TypedCase{"ValueLeavesFloatRange", 1e39, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
