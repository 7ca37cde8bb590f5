#include "level_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <limits>
#include <map>
#include <string>

namespace {

// Texts quoted, raw outputs as hex bytes, lowest first.
std::string Shown(const std::string& output, bool text) {
  if (text) return '"' + output + '"';
  std::string hex;
  for (char c : output) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
    hex += buffer;
  }
  return hex;
}

std::string Described(double input) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", input);
  return buffer;
}

// Stored results that came from undefined behaviour in the former code, and
// what is computed for them now. pwmByte's bound DBL_MAX / 255 is itself
// rounded up, so a value at the bound still overflowed when multiplied by
// 255, and the NaN of fmod(infinity, 25600) went into an int: x86 makes that
// 0x80000000, hence the stored 0xec; other machines make other values. The
// header documents 0 for values whose product with 255 leaves the range.
struct Departure {
  std::string series;
  double input;
  std::string stored;
  std::string computed;
};

const Departure kDepartures[] = {
    {"pwmByte(edge level)", DBL_MAX / 255.0, "\xec", std::string(1, '\0')},
    {"pwmByte(edge level)", -DBL_MAX / 255.0, "\xec", std::string(1, '\0')},
};

class LevelReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(LEVEL_REFERENCE_FILE, std::ios::binary);
    ASSERT_TRUE(in) << "cannot open " << LEVEL_REFERENCE_FILE;
    std::string error;
    ASSERT_TRUE(level_reference::Read(in, &stored_, &error)) << LEVEL_REFERENCE_FILE << ": " << error;
  }
  std::vector<level_reference::Series> stored_;
};

TEST_F(LevelReferenceTest, EveryConversionGivesTheStoredX86Result) {
  const auto computed = level_reference::ComputeAll();
  std::map<std::string, const level_reference::Series*> byName;
  for (const auto& s : stored_) byName[s.name] = &s;
  ASSERT_EQ(byName.size(), computed.size()) << "the table and the computed series differ in number";

  int departuresSeen = 0;
  for (const auto& now : computed) {
    SCOPED_TRACE(now.name);
    const auto found = byName.find(now.name);
    ASSERT_NE(found, byName.end()) << "series missing from the table";
    const auto& then = *found->second;
    ASSERT_EQ(then.outputs.size(), now.outputs.size());
    int reported = 0;
    int differing = 0;
    for (std::size_t i = 0; i < now.outputs.size(); ++i) {
      const bool departs = std::any_of(std::begin(kDepartures), std::end(kDepartures), [&](const Departure& d) {
        return d.series == now.name && d.input == now.inputs[i] && d.stored == then.outputs[i] &&
               d.computed == now.outputs[i];
      });
      if (departs) ++departuresSeen;
      if (departs || now.outputs[i] == then.outputs[i]) continue;
      ++differing;
      if (++reported <= 10) {
        ADD_FAILURE() << "input " << Described(now.inputs[i]) << ": stored " << Shown(then.outputs[i], now.text)
                      << ", computed " << Shown(now.outputs[i], now.text);
      }
    }
    EXPECT_EQ(differing, 0) << "of " << now.outputs.size();
  }
  EXPECT_EQ(departuresSeen, static_cast<int>(std::size(kDepartures)));
}

TEST_F(LevelReferenceTest, TableHoldsKnownResults) {
  // Guards the reading itself: a few results as the window shows them.
  std::map<std::string, const level_reference::Series*> byName;
  for (const auto& s : stored_) byName[s.name] = &s;
  ASSERT_TRUE(byName.count("timeByte(seconds(byte))"));
  ASSERT_TRUE(byName.count("PercentText(position)"));
  const auto& time = byName["timeByte(seconds(byte))"]->outputs;
  ASSERT_EQ(time.size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>(time[83][0]), 82);  // 8.466 s is written as 82
  EXPECT_EQ(static_cast<unsigned char>(time[84][0]), 84);
  // Positions start with eight extremes, then run from -1000 up.
  EXPECT_EQ(byName["PercentText(position)"]->outputs[8 + 1000 + 100], "39.2");
}

#ifdef SERVO_LONG_DOUBLE_DIGITS
// Set by the builds that stand in for other platforms, so that a flag that
// stopped reaching the compiler shows here rather than passing unseen.
TEST(LongDoubleWidthTest, IsTheOneThisBuildStandsFor) {
  EXPECT_EQ(std::numeric_limits<long double>::digits, SERVO_LONG_DOUBLE_DIGITS);
}
#endif

}  // namespace
