/*
 * Checks the Extended helpers against hand-worked cases: converting integers and doubles into a
 * sign, 64-bit significand and binary exponent; multiplying with a single rounding to 64 bits;
 * rounding to float; comparing magnitudes; truncating to int; and writing text with one decimal.
 * Each group is a parameterized gtest suite. Every named row holds the inputs and the expected
 * result, and CaseName turns the name into the test suffix. Expected values are built with Value,
 * so each reads as significand times two to the exponent. The values written here keep the top
 * significand bit set whenever they are nonzero.
 */
#include "params/extended_product.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Value(kOne, e) is exactly 2^(e+63); for example, Value(kOne, -126 - 63) is 2^-126, the smallest
// normal float.
constexpr std::uint64_t kOne = 1ull << 63;  // significand of 1.0 at exponent -63

// Fills the fields in the order sign, significand, exponent. The value is significand ×
// 2^exponent, negated when negative is set.
Extended Value(std::uint64_t significand, int exponent, bool negative = false) {
  return {negative, significand, exponent};
}

// Uses each row's name as the test suffix, so a failure reports which row broke. Names must be
// unique within a suite and contain only letters, digits and underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// --- Exact conversions in ------------------------------------------------------

struct InCase {
  std::string name;
  // Lets gtest print the row by its name in failure messages rather than dumping its bytes.
  friend std::ostream& operator<<(std::ostream& os, const InCase& c) { return os << c.name; }
  Extended actual;
  Extended expected;
};

class ToExtendedTest : public ::testing::TestWithParam<InCase> {};

TEST_P(ToExtendedTest, IsExactAndNormalized) {
  const Extended& a = GetParam().actual;
  const Extended& e = GetParam().expected;
  EXPECT_EQ(a.negative, e.negative);
  EXPECT_EQ(a.significand, e.significand);
  // A zero significand leaves the exponent free, so zero rows check only the sign and the
  // significand; IntegerZero and NegativeZeroKeepsSign depend on this.
  if (e.significand != 0) {
    EXPECT_EQ(a.exponent, e.exponent);
  }
}

// Each expected value is the input shifted so that its leading one sits at bit 63. 15 is binary
// 1111, shifted up 60 places, so the exponent is -60. The most negative int64 is -2^63, which fits
// as kOne at exponent 0. FLT_MAX is 24 ones times 2^104, so 0xFFFFFF << 40 needs exponent 104 - 40
// = 64.
INSTANTIATE_TEST_SUITE_P(
    Values, ToExtendedTest,
    ::testing::Values(
        InCase{"IntegerOne", ToExtended(std::int64_t{1}), Value(kOne, -63)},
        InCase{"IntegerFifteen", ToExtended(std::int64_t{15}), Value(15ull << 60, -60)},
        InCase{"MostNegativeInteger", ToExtended(std::numeric_limits<std::int64_t>::min()),
               Value(kOne, 0, true)},
        InCase{"IntegerZero", ToExtended(std::int64_t{0}), Value(0, 0)},
        InCase{"DoubleOneAndAHalf", ToExtended(1.5), Value(3ull << 62, -63)},
        InCase{"NegativeDouble", ToExtended(-0.75), Value(3ull << 62, -64, true)},
        InCase{"NegativeZeroKeepsSign", ToExtended(-0.0), Value(0, 0, true)},
        InCase{"SmallestSubnormalDouble", ToExtended(DBL_TRUE_MIN), Value(kOne, -1074 - 63)},
        InCase{"SmallestSubnormalFloat", ToExtended(static_cast<double>(FLT_TRUE_MIN)),
               Value(kOne, -149 - 63)},
        InCase{"LargestFloat", ToExtended(static_cast<double>(FLT_MAX)), Value(0xFFFFFFull << 40, 104 - 40)}),
    CaseName<InCase>);

// --- The product, rounded once to 64 bits --------------------------------------

struct ProductCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const ProductCase& c) { return os << c.name; }
  Extended a;
  Extended b;
  Extended expected;
};

class MultiplyTest : public ::testing::TestWithParam<ProductCase> {};

// Unlike the conversion test, this one checks the exponent on every row. That includes ZeroFactor,
// where 0 times -2.0 must give significand 0, exponent 0 and the exclusive or of the two signs.
TEST_P(MultiplyTest, RoundsToNearestEven) {
  const Extended p = Multiply(GetParam().a, GetParam().b);
  EXPECT_EQ(p.negative, GetParam().expected.negative);
  // Prints a wrong significand in hex so the low bits, where rounding acts, are easy to compare.
  EXPECT_EQ(p.significand, GetParam().expected.significand) << std::hex << p.significand;
  EXPECT_EQ(p.exponent, GetParam().expected.exponent);
}

// For values in [1, 2) one step is 2^-63, one unit of the significand at exponent -63. In
// CarryIntoNextPower, ~0ull - 1 at -63 is 2 - 2^-62, and the product rounds up to exactly 2, so it
// must be renormalized to kOne at exponent -62. The sign rows show that -3 times -0.5 is +1.5,
// written as 3ull << 62 at -63.
INSTANTIATE_TEST_SUITE_P(
    Products, MultiplyTest,
    ::testing::Values(
        ProductCase{"Exact", ToExtended(std::int64_t{3}), ToExtended(std::int64_t{5}), Value(15ull << 60, -60)},
        // (1 + 2^-63)^2 = 1 + 2^-62 + 2^-126: the last term is far below half a step.
        ProductCase{"BelowHalfGoesDown", Value(kOne + 1, -63), Value(kOne + 1, -63), Value(kOne + 2, -63)},
        // (1 + 2^-63) * 1.5 = 1.5 + 1.5 steps of 2^-63: a tie, to the even 2 steps.
        ProductCase{"TieGoesUpToEven", Value(kOne + 1, -63), Value(3ull << 62, -63), Value((3ull << 62) + 2, -63)},
        // (1 + 3 * 2^-63) * 1.5 = 1.5 + 4.5 steps: a tie, to the even 4 steps.
        ProductCase{"TieGoesDownToEven", Value(kOne + 3, -63), Value(3ull << 62, -63),
                    Value((3ull << 62) + 4, -63)},
        // (1 + 2^-63) * (1.5 + 2^-63) = 1.5 + 2.5 steps + 2^-126: above the tie.
        ProductCase{"AboveHalfGoesUp", Value(kOne + 1, -63), Value((3ull << 62) + 1, -63),
                    Value((3ull << 62) + 3, -63)},
        // (1 + 2^-63) * (2 - 2^-62) = 2 - 2^-124 rounds up to 2: the carry
        // moves into the exponent.
        ProductCase{"CarryIntoNextPower", Value(kOne + 1, -63), Value(~0ull - 1, -63), Value(kOne, -62)},
        ProductCase{"SignsMultiply", ToExtended(std::int64_t{-3}), ToExtended(-0.5), Value(3ull << 62, -63)},
        ProductCase{"NegativeTimesPositive", ToExtended(std::int64_t{-3}), ToExtended(0.5),
                    Value(3ull << 62, -63, true)},
        ProductCase{"ZeroFactor", ToExtended(std::int64_t{0}), ToExtended(-2.0), Value(0, 0, true)}),
    CaseName<ProductCase>);

// --- To float ------------------------------------------------------------------

struct FloatCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const FloatCase& c) { return os << c.name; }
  Extended value;
  float expected;
};

class RoundToFloatTest : public ::testing::TestWithParam<FloatCase> {};

// EXPECT_EQ on the floats themselves would accept 0.0 in place of -0.0, so NegativeZero and
// NegativeUnderflowKeepsSign could never fail; the streamed values show both results on a
// mismatch.
TEST_P(RoundToFloatTest, RoundsLikeTheConversion) {
  // Bit patterns: the sign of zero counts.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(RoundToFloat(GetParam().value)),
            std::bit_cast<std::uint32_t>(GetParam().expected))
      << RoundToFloat(GetParam().value) << " vs " << GetParam().expected;
}

// A float carries 24 significant bits, so its step just above 1 is 2^-23. Half a step, 2^-24, is
// bit 39 of a significand whose bit 63 stands for 1.
constexpr std::uint64_t kFloatTie = kOne + (1ull << 39);  // 1 + 2^-24, halfway between floats

// Among the subnormals the step is 2^-149. Three quarters of a step rounds up to FLT_TRUE_MIN,
// exactly half ties to the even value 0, and one unit above half rounds up again. Near FLT_MAX the
// step is 2^104, which is 1ull << 40 at exponent 64; half a step is therefore 1ull << 39, and one
// unit less still gives FLT_MAX. Out-of-range values become infinity and tiny ones become zero,
// each keeping the input's sign.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundToFloatTest,
    ::testing::Values(
        FloatCase{"One", Value(kOne, -63), 1.0f},
        FloatCase{"TieGoesToEven", Value(kFloatTie, -63), 1.0f},
        FloatCase{"AboveTieGoesUp", Value(kFloatTie + 1, -63), 1.0f + 0x1p-23f},
        // The exact product (1 + 2^-24 + 2^-63)(1 - 2^-64) lies above the tie,
        // but rounded to 64 bits first it is the tie itself: the x87 result,
        // and the one kept here, is 1.
        FloatCase{"SecondRoundingSeesTheFirst", Multiply(Value(kFloatTie + 1, -63), Value(~0ull, -64)), 1.0f},
        FloatCase{"Negative", Value(3ull << 62, -63, true), -1.5f},
        FloatCase{"Zero", Value(0, 0), 0.0f},
        FloatCase{"NegativeZero", Value(0, 0, true), -0.0f},
        FloatCase{"SmallestNormal", Value(kOne, -126 - 63), FLT_MIN},
        // Among the subnormals the step is 2^-149 whatever the exponent:
        // 2^-140 + 2^-152 has 13 bits but is an eighth of a step above 2^-140.
        FloatCase{"SubnormalRoundsToItsStep", Value(kOne + (1ull << 51), -140 - 63), 0x1p-140f},
        FloatCase{"ThreeQuartersOfSmallestSubnormal", Value(3ull << 62, -150 - 63), FLT_TRUE_MIN},
        FloatCase{"HalfOfSmallestSubnormalTiesToZero", Value(kOne, -150 - 63), 0.0f},
        FloatCase{"JustAboveHalfOfSmallestSubnormal", Value(kOne + 1, -150 - 63), FLT_TRUE_MIN},
        FloatCase{"FarBelowSubnormals", Value(kOne, -400), 0.0f},
        FloatCase{"NegativeUnderflowKeepsSign", Value(kOne, -400, true), -0.0f},
        // FLT_MAX has an odd significand: half a step above it ties up, out of range.
        FloatCase{"JustBelowOverflowTie", Value((0xFFFFFFull << 40) + (1ull << 39) - 1, 64), FLT_MAX},
        FloatCase{"OverflowTieGivesInfinity", Value((0xFFFFFFull << 40) + (1ull << 39), 64),
                  std::numeric_limits<float>::infinity()},
        FloatCase{"FarAboveRange", Value(kOne, 1000, true), -std::numeric_limits<float>::infinity()}),
    CaseName<FloatCase>);

// --- Comparison, truncation, text ------------------------------------------------

TEST(MagnitudeAboveTest, ComparesMagnitudesOnly) {
  // FLT_MAX converts exactly, so limit is 0xFFFFFF << 40 at exponent 64, and adding one to its
  // significand gives the next larger Extended.
  const Extended limit = ToExtended(static_cast<double>(FLT_MAX));
  EXPECT_FALSE(MagnitudeAbove(limit, limit));
  EXPECT_TRUE(MagnitudeAbove(Value(limit.significand + 1, limit.exponent), limit));
  // A negative 2^128 still counts as above, so the sign plays no part. The next check compares
  // 2^127 - 2^63 with 2^128 across different exponents.
  EXPECT_TRUE(MagnitudeAbove(Value(kOne, 128 - 63, true), limit));
  EXPECT_FALSE(MagnitudeAbove(Value(~0ull, 127 - 64, true), Value(kOne, 128 - 63)));
  // Equal values are not above each other, and zero is not above FLT_MAX. Yet 2^-337, stored at
  // exponent -400, is above zero stored at exponent 0, so a zero significand must rank lowest
  // whatever its exponent.
  EXPECT_FALSE(MagnitudeAbove(Value(0, 0), limit));
  EXPECT_TRUE(MagnitudeAbove(Value(kOne, -400), Value(0, 0)));
}

struct IntCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const IntCase& c) { return os << c.name; }
  Extended value;
  int expected;
};

class TruncateToIntTest : public ::testing::TestWithParam<IntCase> {};

// The fraction is dropped toward zero for both signs, and results outside int clamp to INT_MAX or
// INT_MIN.
TEST_P(TruncateToIntTest, TruncatesTowardZeroAndSaturates) {
  EXPECT_EQ(TruncateToInt(GetParam().value), GetParam().expected);
}

// (3ull << 62) - 1 at exponent -62 is 3 - 2^-62, so it truncates to 2, or to -2 when negative.
// LargestIntAndAHalf is 2^31 - 1 plus 0.5 and truncates to INT_MAX without needing to saturate.
// 2^31 itself is one too many and clamps, while -2^31 is INT_MIN and fits.
INSTANTIATE_TEST_SUITE_P(
    Values, TruncateToIntTest,
    ::testing::Values(IntCase{"JustBelowThree", Value((3ull << 62) - 1, -62), 2},
                      IntCase{"JustAboveMinusThree", Value((3ull << 62) - 1, -62, true), -2},
                      IntCase{"BelowOne", Value(~0ull, -64), 0}, IntCase{"Zero", Value(0, 0), 0},
                      IntCase{"LargestIntAndAHalf", Value((0x7FFFFFFFull << 33) | (1ull << 32), -33),
                              std::numeric_limits<int>::max()},
                      IntCase{"TwoToThe31Saturates", Value(kOne, 31 - 63), std::numeric_limits<int>::max()},
                      IntCase{"MinusTwoToThe31", Value(kOne, 31 - 63, true), std::numeric_limits<int>::min()},
                      IntCase{"FarBelowSaturates", Value(kOne, 100, true), std::numeric_limits<int>::min()}),
    CaseName<IntCase>);

struct TextCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }
  Extended value;
  std::string expected;
};

class OneDecimalTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(OneDecimalTextTest, WritesAsPrintfDoes) {
  EXPECT_EQ(OneDecimalText(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OneDecimalTextTest,
    ::testing::Values(
        TextCase{"Zero", Value(0, 0), "0.0"}, TextCase{"NegativeZero", Value(0, 0, true), "-0.0"},
        TextCase{"QuarterTiesDownToEven", ToExtended(0.25), "0.2"},
        TextCase{"ThreeQuartersTiesUpToEven", ToExtended(0.75), "0.8"},
        TextCase{"AboveTieGoesUp", ToExtended(0.25000000000000006), "0.3"},
        TextCase{"NegativeTie", ToExtended(-1.25), "-1.2"},
        TextCase{"SmallNegativeShowsSign", ToExtended(-0.01), "-0.0"},
        TextCase{"RoundsIntoTheUnits", ToExtended(9.96), "10.0"},
        TextCase{"Large", ToExtended(std::int64_t{1} << 40), "1099511627776.0"},
        TextCase{"FarBelowAStep", Value(kOne, -300), "0.0"}),
    CaseName<TextCase>);

}  // namespace
