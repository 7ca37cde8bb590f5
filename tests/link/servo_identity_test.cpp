/*
 * Checks the helpers that turn version bytes and a parameter block into identity text, and the
 * rule that decides from the production date whether Default is allowed.
 */
#include "link/servo_identity.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A block of zeros with n bytes copied at NameField, so the name ends where the copy ends or at an
// embedded zero.
ParameterBlock WithName(const char* bytes, std::size_t n) {
  ParameterBlock b{};
  std::memcpy(b.data() + block_offset::NameField, bytes, n);
  return b;
}

ParameterBlock Made(int year, int month, int day) {
  ParameterBlock b{};
  b[block_offset::ProdYear] = static_cast<std::uint8_t>(year);
  b[block_offset::ProdMonth] = static_cast<std::uint8_t>(month);
  b[block_offset::ProdDay] = static_cast<std::uint8_t>(day);
  return b;
}

TEST(ServoIdentity, VersionIsThreeUpperCaseHexPairs) {
  EXPECT_EQ(VersionText(0x02, 0x01, 0x1F), "V02011F");
  EXPECT_EQ(VersionText(0xAB, 0x00, 0xFF), "VAB00FF");
}

TEST(ServoIdentity, NameTurnsAsterisksIntoSpacesAndEndsAtAZeroByte) {
  EXPECT_EQ(NameText(WithName("AB*CD\0XY", 8)), "AB CD");
  EXPECT_EQ(NameText(WithName("ABCDEFGH", 8)), "ABCDEFGH") << "eight characters, no terminator";
  EXPECT_EQ(NameText(WithName("\0BC", 3)), "");
}

struct MadeCase {
  const char* name;
  int year, month, day;
  const char* text;
  bool defaultAllowed;
};

class MadeTest : public ::testing::TestWithParam<MadeCase> {};

TEST_P(MadeTest, DateTextAndDefaultRule) {
  const MadeCase& c = GetParam();
  const ParameterBlock b = Made(c.year, c.month, c.day);
  EXPECT_EQ(DateText(b), c.text);
  EXPECT_EQ(DefaultAllowed(b), c.defaultAllowed);
}

// The year byte is added to 2000, so 21 gives 2021 and 255 gives 2255. Default is allowed from May
// 2020 on: 2020/4/30 is refused and 2020/5/1 is allowed.
INSTANTIATE_TEST_SUITE_P(
    Dates, MadeTest,
    ::testing::Values(MadeCase{"Jan2021", 21, 1, 9, "2021/1/9", true},
                      MadeCase{"Dec2019", 19, 12, 31, "2019/12/31", false},
                      MadeCase{"Apr2020", 20, 4, 30, "2020/4/30", false},
                      MadeCase{"May2020", 20, 5, 1, "2020/5/1", true},
                      MadeCase{"Byte255", 255, 255, 255, "2255/255/255", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
