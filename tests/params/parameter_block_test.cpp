/*
 * Checks the byte layout of a ParameterBlock: words are written and read high byte first at a
 * given offset without touching their neighbours, each parameter set pairs its damping offset with
 * its PWM offset, and the set shown depends only on bit 6 of the SetSelect byte. Blocks start from
 * a known fill so that any stray write or read stands out.
 */
#include "params/parameter_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

// A uniform fill makes any byte that a call should not touch recognisable.
ParameterBlock FilledBlock(std::uint8_t fill) {
  ParameterBlock block;
  block.fill(fill);
  return block;
}

struct WordCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const WordCase& c) { return os << c.name; }
  std::size_t offset;
  std::uint16_t value;
  std::uint8_t high;
  std::uint8_t low;
};

class WordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordTest, WritesHighByteFirstAndLeavesNeighboursAlone) {
  const WordCase& c = GetParam();
  ParameterBlock block = FilledBlock(0xAA);
  WriteWord(block, c.offset, c.value);
  // Every byte is checked, so a write that spills past its two bytes fails.
  for (std::size_t i = 0; i < kParameterBlockSize; ++i) {
    if (i == c.offset) {
      EXPECT_EQ(block[i], c.high) << "high byte at " << i;
    } else if (i == c.offset + 1) {
      EXPECT_EQ(block[i], c.low) << "low byte at " << i;
    } else {
      EXPECT_EQ(block[i], 0xAA) << "neighbour at " << i;
    }
  }
}

TEST_P(WordTest, ReadsHighByteFirst) {
  const WordCase& c = GetParam();
  ParameterBlock block = FilledBlock(0x55);
  // The 0x55 fill around the word makes a read from the wrong offset give a wrong value.
  block[c.offset] = c.high;
  block[c.offset + 1] = c.low;
  EXPECT_EQ(ReadWord(block, c.offset), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    BigEndian, WordTest,
    ::testing::Values(WordCase{"PulseMaxAtStart", block_offset::PulseMax, 0x3BD0, 0x3B, 0xD0},
                      WordCase{"DampingWithHighByteSet", block_offset::Damping1, 0x8001, 0x80, 0x01},
                      WordCase{"LastWordOfBlock", kParameterBlockSize - 2, 0xFFFE, 0xFF, 0xFE},
                      WordCase{"Zero", block_offset::Damping0, 0x0000, 0x00, 0x00}),
    [](const auto& info) { return info.param.name; });

TEST(ParameterSetsTest, PairEachSetsDampingWithItsPower) {
  // Set 3's power sits below set 2's and set 0's above both; a swap here
  // would write the reduced power into the wrong set.
  const std::size_t damping[] = {10, 39, 41, 43};
  // The damping and pwm tables are indexed by set, so kParameterSetCount must not exceed their
  // four entries.
  const std::size_t pwm[] = {18, 19, 17, 15};
  for (std::size_t set = 0; set < kParameterSetCount; ++set) {
    EXPECT_EQ(kParameterSets[set].damping, damping[set]) << "set " << set;
    EXPECT_EQ(kParameterSets[set].pwm, pwm[set]) << "set " << set;
  }
}

struct SetSelectCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const SetSelectCase& c) { return os << c.name; }
  std::uint8_t setSelect;
  int shown;
};

class ShownSetTest : public ::testing::TestWithParam<SetSelectCase> {};

TEST_P(ShownSetTest, FollowsBitSixOnly) {
  ParameterBlock block = FilledBlock(0);
  block[block_offset::SetSelect] = GetParam().setSelect;
  EXPECT_EQ(ShownParameterSet(block), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    SetSelect, ShownSetTest,
    ::testing::Values(SetSelectCase{"Clear", 0x00, 0}, SetSelectCase{"BitSixAlone", 0x40, 1},
                      SetSelectCase{"AllButBitSix", 0xBF, 0}, SetSelectCase{"All", 0xFF, 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
