/*
 * Pins the editor's text helpers against references that share no code with them. PercentText and
 * SecondsText are checked at every track bar position from 0 to 255 against an integer rounding,
 * and that rounding is itself checked on known values. Table cases fix each label's exact caption,
 * including how out-of-range indexes are read. Further tables fix the four angle rescale functions
 * and which strings ParseLevelText accepts as a level value.
 */
#include "params/editor_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Gives each parameterized case its own name as the test suffix. Gtest needs these names to be
// unique and made only of letters, digits and underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// Exact one-decimal rounding of a non-negative fraction num/den, done in
// integers so it shares nothing with the code under test.
std::string ExactOneDecimal(long long num, long long den) {
  // (20·num + den) / (2·den) is floor(10·num/den + 0.5), which is half-up rounding to tenths. For
  // 100·100/255 it is 200255 / 510 = 392, which gives 39.2. Only non-negative inputs round this
  // way, since integer division truncates toward zero.
  const long long tenths = (20 * num + den) / (2 * den);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

TEST(PercentTextTest, EveryPositionIsRoundedExactly) {
  for (int p = 0; p <= 255; ++p) {
    // Position p is 100·p/255 percent, so 128 must read 50.2 and 255 must read 100.0.
    EXPECT_EQ(PercentText(p), ExactOneDecimal(100LL * p, 255)) << "position " << p;
  }
}

TEST(SecondsTextTest, EveryPositionIsRoundedExactly) {
  // Seconds are a tenth of the position, with nothing to round, so 60 must read exactly 6.0.
  for (int p = 0; p <= 255; ++p) {
    EXPECT_EQ(SecondsText(p), ExactOneDecimal(p, 10)) << "position " << p;
  }
}

// Checks the reference itself, including 1/20, which lies exactly halfway and must round up to
// 0.1.
TEST(ExactOneDecimalTest, ReferenceRoundsHalfUp) {
  EXPECT_EQ(ExactOneDecimal(100 * 100, 255), "39.2");  // 39.215...
  EXPECT_EQ(ExactOneDecimal(1, 20), "0.1");            // 0.05
  EXPECT_EQ(ExactOneDecimal(255, 10), "25.5");
}

struct TextCase {
  std::string name;
  // Lets gtest print a failing case by its name instead of its raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.name; }
  std::string actual;
  std::string expected;
};

class LabelTextTest : public ::testing::TestWithParam<TextCase> {};

// Both strings are computed when the Values list is built at suite instantiation, so the test body
// only compares them.
TEST_P(LabelTextTest, ReadsAsCaptioned) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

// Out-of-range indexes read as the nearest end: sensitivity 8 reads Low, -1 reads Ultra High, and
// PPM range 5 reads as the narrowest. Narrow band and SSR show fixed range texts instead of an
// indexed one.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelTextTest,
    ::testing::Values(
        TextCase{"PercentOfInitialPwm", PercentText(100), "39.2"},
        TextCase{"PercentHalf", PercentText(128), "50.2"},
        TextCase{"PercentSixty", PercentText(153), "60.0"},
        TextCase{"PercentFull", PercentText(255), "100.0"},
        TextCase{"PercentKind4Minimum", PercentText(2), "0.8"},
        TextCase{"SecondsZero", SecondsText(0), "0.0"}, TextCase{"SecondsSix", SecondsText(60), "6.0"},
        TextCase{"Angle", AngleLabelText(22), "Servo Angle: 22"},
        TextCase{"NeutralNegative", NeutralLabelText(-5), "Servo Neutral: -5"},
        TextCase{"NeutralPositive", NeutralLabelText(127), "Servo Neutral: 127"},
        TextCase{"Damping", DampingLabelText(50), "Damping Factor: 50"},
        TextCase{"DampingWide", DampingLabelText(600), "Damping Factor: 600"},
        TextCase{"Pwm", PwmLabelText(100), "PWM Power: 39.2 %"},
        TextCase{"PwmKind4Minimum", PwmLabelText(2), "PWM Power: 0.8 %"},
        TextCase{"SensitivityUltraHigh", SensitivityLabelText(0), "Sensitivity: Ultra High"},
        TextCase{"SensitivityHigh", SensitivityLabelText(1), "Sensitivity: High"},
        TextCase{"SensitivityMidium", SensitivityLabelText(2), "Sensitivity: Midium"},
        TextCase{"SensitivityLow", SensitivityLabelText(3), "Sensitivity: Low"},
        TextCase{"SensitivityAboveRange", SensitivityLabelText(8), "Sensitivity: Low"},
        TextCase{"SensitivityBelowRange", SensitivityLabelText(-1), "Sensitivity: Ultra High"},
        TextCase{"RangeWide", PpmRangeLabelText(0), "PPM Range: 500~2500 us"},
        TextCase{"RangeMiddle", PpmRangeLabelText(1), "PPM Range: 900~2100 us"},
        TextCase{"RangeNarrow", PpmRangeLabelText(2), "PPM Range: 1100~1900 us"},
        TextCase{"RangeOtherCountsAsNarrow", PpmRangeLabelText(5), "PPM Range: 1100~1900 us"},
        TextCase{"NarrowBandRange", std::string(kNarrowBandRangeText), "PPM Range: 450~1050 us"},
        TextCase{"SsrRange", std::string(kSsrRangeText), "PPM Range: 130~470 us"},
        TextCase{"ProPtlInitial", ProPtlLabelText(60), "ProPTL: 6.0 s"},
        TextCase{"ProPtlMaximum", ProPtlLabelText(255), "ProPTL: 25.5 s"}),
    CaseName<TextCase>);

struct AngleCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const AngleCase& c) { return os << c.name; }
  // The function under test, taken by pointer so that one table covers all four.
  int (*rescale)(int);
  int angle;
  int result;
};

class AngleRescaleTest : public ::testing::TestWithParam<AngleCase> {};

// Results are not clamped here: 255 doubled gives 510, and 255 times the SSR factor gives 629,
// both beyond the track bar's 255.
TEST_P(AngleRescaleTest, GivesPositionBeforeClamping) {
  EXPECT_EQ(GetParam().rescale(GetParam().angle), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AngleRescaleTest,
    ::testing::Values(
        AngleCase{"NarrowBandOnHalves", AngleNarrowBandOn, 100, 50},
        AngleCase{"NarrowBandOffDoubles", AngleNarrowBandOff, 50, 100},
        AngleCase{"NarrowBandOnTruncates", AngleNarrowBandOn, 255, 127},
        AngleCase{"NarrowBandOffFromTruncated", AngleNarrowBandOff, 127, 254},
        AngleCase{"NarrowBandOnOneGivesZero", AngleNarrowBandOn, 1, 0},
        AngleCase{"NarrowBandOffBeyondTrackBar", AngleNarrowBandOff, 255, 510},
        AngleCase{"SsrOn", AngleSsrOn, 100, 40},
        AngleCase{"SsrOffTruncates", AngleSsrOff, 40, 98},  // 98.8
        AngleCase{"SsrOnFromMaximum", AngleSsrOn, 255, 103},
        AngleCase{"SsrOffFrom103", AngleSsrOff, 103, 254},  // 254.41
        // 1/2.47 is held slightly low, so 247 / 2.47 lands just under 100.
        AngleCase{"SsrOnFactorHeldLow", AngleSsrOn, 247, 99},
        AngleCase{"SsrOffWholeProduct", AngleSsrOff, 100, 247},
        AngleCase{"SsrOffBeyondTrackBar", AngleSsrOff, 255, 629},
        AngleCase{"NarrowBandOffSaturates", AngleNarrowBandOff, std::numeric_limits<int>::max(),
                  std::numeric_limits<int>::max()},
        AngleCase{"SsrOffSaturatesLow", AngleSsrOff, std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::min()}),
    CaseName<AngleCase>);

}  // namespace

namespace {

TEST(ParseLevelText, ReadsWhatTheLevelEditsRead) {
  struct Case {
    const char* text;
    const char* unit;
    std::optional<double> value;
  };
  // Comma and dot both mark the decimal. A sign and surrounding spaces are allowed, and the unit
  // is optional and matched regardless of case ('3,3s' with 'S'). Exponents, hex, inf, nan, digit
  // grouping, a second separator or sign, a repeated or foreign unit, and text without digits all
  // give nullopt.
  const Case cases[] = {
      {"2,5", "S", 2.5},       {"2.5", "S", 2.5},        {" 7,25 S ", "S", 7.25},
      {"3,3s", "S", 3.3},      {",5", "", 0.5},          {"4.", "", 4.0},
      {"+6", "", 6.0},         {"-0.5", "%", -0.5},      {"-,5", "", -0.5},
      {"12,5", "S", 12.5},     {"80 %", "%", 80.0},      {"abc", "S", std::nullopt},
      {"1e1", "", std::nullopt}, {"2,5,1", "", std::nullopt}, {"1.2.3", "", std::nullopt},
      {"1,2.3", "", std::nullopt}, {"--1", "", std::nullopt}, {"0x10", "", std::nullopt},
      {"inf", "", std::nullopt}, {"nan", "", std::nullopt}, {"1 000", "", std::nullopt},
      {"S", "S", std::nullopt}, {"", "", std::nullopt},    {",", "", std::nullopt},
      {"-", "", std::nullopt},  {"2 S S", "S", std::nullopt}, {"5 %", "S", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' unit '" + c.unit + "'");
    // Optionals compare equal when both are empty or both hold exactly the same double.
    EXPECT_EQ(ParseLevelText(c.text, c.unit), c.value);
  }
}

}  // namespace
