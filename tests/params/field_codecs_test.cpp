/*
 * Checks the codecs that turn flag bytes and 16-bit pulse counts into modes, indexes and offsets,
 * and turn those back into bytes. Each codec has a parameterized gtest suite whose named rows hold
 * the raw input and the expected decoded value. The writers are also checked for the bits they
 * must leave untouched. The rows pin down the edge cases: indexes out of range, overlapping flag
 * bits, wrap-around when encoding, and the exact counts where one range gives way to the next.
 */
#include "params/field_codecs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Uses each row's name as the test suffix, so names must be unique and contain only letters,
// digits and underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// --- Signal mode and pulse limits -------------------------------------------

struct PulseCase {
  std::string name;
  // Lets failure messages name the row rather than print its raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const PulseCase& c) { return os << c.name; }
  SignalMode mode;
  int rangeIndex;
  std::uint16_t max;
  std::uint16_t min;
};

class PulseLimitsTest : public ::testing::TestWithParam<PulseCase> {};

// Only Standard mode uses the range index; NarrowBand and Ssr return the same limits for any
// index. Standard treats every index other than 0 or 1 as 2, including negative ones.
TEST_P(PulseLimitsTest, MatchesTable) {
  const PulseCase& c = GetParam();
  const PulseLimits limits = PulseLimitsFor(c.mode, c.rangeIndex);
  EXPECT_EQ(limits.max, c.max);
  EXPECT_EQ(limits.min, c.min);
}

// Some rows repeat the hex table values in decimal, so either form can be checked: 0x191F is 6431,
// 0x0AC4 is 2756 and 0x2D75 is 11637.
INSTANTIATE_TEST_SUITE_P(
    Table, PulseLimitsTest,
    ::testing::Values(
        PulseCase{"NarrowBand", SignalMode::NarrowBand, 0, 0x191F, 0x0AC4},
        PulseCase{"NarrowBandIgnoresIndex", SignalMode::NarrowBand, 2, 6431, 2756},
        PulseCase{"Ssr", SignalMode::Ssr, 0, 0x0B3E, 0x031C},
        PulseCase{"SsrIgnoresIndex", SignalMode::Ssr, 1, 2878, 796},
        PulseCase{"StandardWide", SignalMode::Standard, 0, 0x3BD0, 0x0BF6},
        PulseCase{"StandardMiddle", SignalMode::Standard, 1, 0x323E, 0x1588},
        PulseCase{"StandardNarrow", SignalMode::Standard, 2, 0x2D75, 0x1A51},
        PulseCase{"StandardIndexAboveTwoCountsAsTwo", SignalMode::Standard, 3, 11637, 6737},
        PulseCase{"StandardNegativeIndexCountsAsTwo", SignalMode::Standard, -1, 11637, 6737}),
    CaseName<PulseCase>);

struct ModeCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name; }
  std::uint8_t flags;
  SignalMode mode;
};

class SignalModeTest : public ::testing::TestWithParam<ModeCase> {};

// Bit 0x04 selects Ssr and bit 0x08 selects NarrowBand. When both are set NarrowBand wins, and
// 0xF3 shows that the other bits have no effect.
TEST_P(SignalModeTest, ReadsModeBits) {
  EXPECT_EQ(SignalModeOf(GetParam().flags), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, SignalModeTest,
    ::testing::Values(ModeCase{"NoModeBits", 0x00, SignalMode::Standard},
                      ModeCase{"AllOtherBits", 0xF3, SignalMode::Standard},
                      ModeCase{"Ssr", 0x04, SignalMode::Ssr},
                      ModeCase{"NarrowBand", 0x08, SignalMode::NarrowBand},
                      ModeCase{"BothNarrowBandWins", 0x0C, SignalMode::NarrowBand}),
    CaseName<ModeCase>);

struct RangeCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const RangeCase& c) { return os << c.name; }
  std::uint16_t pulseMax;
  int index;
};

class PpmRangeIndexTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PpmRangeIndexTest, GoesByMicrosecondThresholds) {
  EXPECT_EQ(PpmRangeIndex(GetParam().pulseMax), GetParam().index);
}

// Counts from 15007 upward give index 0, counts from 12281 to 15006 give 1, and anything lower,
// zero included, gives 2. Each Standard maximum from the pulse table maps back to its own index:
// 15312 to 0, 12862 to 1 and 11637 to 2.
INSTANTIATE_TEST_SUITE_P(
    PulseMax, PpmRangeIndexTest,
    ::testing::Values(RangeCase{"TableWide", 15312, 0}, RangeCase{"TableMiddle", 12862, 1},
                      RangeCase{"TableNarrow", 11637, 2},
                      RangeCase{"JustUnder2450us", 15000, 1},  // 2448.98 us
                      RangeCase{"Last2449us", 15006, 1},        // 2449.96 us
                      RangeCase{"First2450us", 15007, 0},       // 2450.12 us
                      RangeCase{"Last2004us", 12280, 2},        // 2004.90 us
                      RangeCase{"First2005us", 12281, 1},       // 2005.06 us
                      RangeCase{"Zero", 0, 2}, RangeCase{"Maximum", 0xFFFF, 0}),
    CaseName<RangeCase>);

// --- Sensitivity -------------------------------------------------------------

struct SensitivityCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const SensitivityCase& c) { return os << c.name; }
  std::uint8_t byte;
  int index;
  std::uint8_t writtenBack;
};

class SensitivityTest : public ::testing::TestWithParam<SensitivityCase> {};

// The index read from a byte is written back as (index + 1) << 4, so the round trip loses the low
// nibble and any high nibble above 4.
TEST_P(SensitivityTest, ReadsHighNibbleAndWritesCleanByte) {
  const SensitivityCase& c = GetParam();
  const int index = SensitivityIndex(c.byte);
  EXPECT_EQ(index, c.index);
  EXPECT_EQ(SensitivityByte(index), c.writtenBack);
}

// High nibbles 0 and 1 both read as index 0, so a zero byte writes back as 0x10. Nibble 2 reads as
// 1, nibble 3 as 2, and nibbles 4 through 15 all clamp to 3.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SensitivityTest,
    ::testing::Values(SensitivityCase{"ZeroNibble", 0x00, 0, 0x10},
                      SensitivityCase{"UltraHigh", 0x10, 0, 0x10},
                      SensitivityCase{"LowNibbleDropped", 0x25, 1, 0x20},
                      SensitivityCase{"Midium", 0x3F, 2, 0x30}, SensitivityCase{"Low", 0x40, 3, 0x40},
                      SensitivityCase{"NibbleFiveClampsToLow", 0x50, 3, 0x40},
                      SensitivityCase{"NibbleNineClampsToLow", 0x90, 3, 0x40},
                      SensitivityCase{"NibbleFifteenClampsToLow", 0xFF, 3, 0x40}),
    CaseName<SensitivityCase>);

// Out-of-range indexes wrap modulo 256 rather than fail. Index 15 gives 16 << 4 = 256, which is
// 0x00; -1 gives 0; -2 gives -16, which is 0xF0; and INT_MAX also lands on 0x00.
TEST(SensitivityByteTest, WrapsInsteadOfOverflowing) {
  EXPECT_EQ(SensitivityByte(15), 0x00);  // 256
  EXPECT_EQ(SensitivityByte(-1), 0x00);
  EXPECT_EQ(SensitivityByte(-2), 0xF0);
  EXPECT_EQ(SensitivityByte(std::numeric_limits<int>::max()), 0x00);
}

// --- Loss of control signal --------------------------------------------------

struct LostReadCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const LostReadCase& c) { return os << c.name; }
  std::uint8_t flags;
  int index;
};

class LostPpmIndexTest : public ::testing::TestWithParam<LostReadCase> {};

// Bit 6 (0x40) alone reads as 1, and bits 5 and 6 together read as 2. Bit 5 (0x20) without bit 6
// reads as 0, the same as neither bit, and the other bits are ignored.
TEST_P(LostPpmIndexTest, ReadsBitsFiveAndSix) {
  EXPECT_EQ(LostPpmIndex(GetParam().flags), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, LostPpmIndexTest,
    ::testing::Values(LostReadCase{"Release", 0x00, 0}, LostReadCase{"BitFiveAloneIsRelease", 0x20, 0},
                      LostReadCase{"KeepPosition", 0x40, 1}, LostReadCase{"GoNeutral", 0x60, 2},
                      LostReadCase{"OtherBitsIgnored", 0x9F, 0},
                      LostReadCase{"KeepPositionAmongOtherBits", 0xDF, 1}),
    CaseName<LostReadCase>);

struct LostWriteCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const LostWriteCase& c) { return os << c.name; }
  std::uint8_t flags;
  int index;
  std::uint8_t result;
};

class WithLostPpmTest : public ::testing::TestWithParam<LostWriteCase> {};

// The result has bits 5 and 6 replaced and every other bit kept. Index 0 clears both bits, index 1
// sets 0x40 alone, and 2 or any other out-of-range index such as 7 or -1 sets 0x60. A stray 0x20
// therefore becomes 0x00 on release and 0x40 on keep position.
TEST_P(WithLostPpmTest, WritesOnlyBitsFiveAndSix) {
  EXPECT_EQ(WithLostPpm(GetParam().flags, GetParam().index), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Index, WithLostPpmTest,
    ::testing::Values(LostWriteCase{"BitFiveAloneWrittenBackClear", 0x20, 0, 0x00},
                      LostWriteCase{"ReleaseKeepsOtherBits", 0xFF, 0, 0x9F},
                      LostWriteCase{"KeepPositionClearsBitFive", 0x20, 1, 0x40},
                      LostWriteCase{"KeepPositionKeepsOtherBits", 0x9F, 1, 0xDF},
                      LostWriteCase{"GoNeutral", 0x00, 2, 0x60},
                      LostWriteCase{"IndexAboveTwoSetsBoth", 0x01, 7, 0x61},
                      LostWriteCase{"NegativeIndexSetsBoth", 0x00, -1, 0x60}),
    CaseName<LostWriteCase>);

// --- Inversion ---------------------------------------------------------------

struct InversionCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const InversionCase& c) { return os << c.name; }
  std::uint8_t flags;
  bool checked;
  std::uint8_t result;
};

class InversionTest : public ::testing::TestWithParam<InversionCase> {};

// Bit 1 (0x02) records the checked state, and bit 0 (0x01) is flipped only when bit 1 actually
// changes. Checking 0x01 gives 0x02 and checking 0x00 gives 0x03. A request that matches the
// current bit 1 returns the byte unchanged, and 0xFC shows bits 2 to 7 kept.
TEST_P(InversionTest, TogglesPolarityExactlyWhenInversionChanges) {
  EXPECT_EQ(WithInversion(GetParam().flags, GetParam().checked), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, InversionTest,
    ::testing::Values(InversionCase{"CheckWithPolaritySet", 0x01, true, 0x02},
                      InversionCase{"UncheckWithPolarityClear", 0x02, false, 0x01},
                      InversionCase{"CheckFromZero", 0x00, true, 0x03},
                      InversionCase{"UncheckBothSet", 0x03, false, 0x00},
                      InversionCase{"AlreadyCheckedUnchanged", 0x02, true, 0x02},
                      InversionCase{"AlreadyUncheckedUnchanged", 0x01, false, 0x01},
                      InversionCase{"OtherBitsKept", 0xFC, true, 0xFF}),
    CaseName<InversionCase>);

// --- Neutral -----------------------------------------------------------------

struct NeutralCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const NeutralCase& c) { return os << c.name; }
  std::uint8_t byte;
  int offset;
};

class NeutralTest : public ::testing::TestWithParam<NeutralCase> {};

// Every row is checked in both directions, so reading subtracts 128 and writing adds it back: 123
// reads as -5, 128 as 0, and a zero byte as -128.
TEST_P(NeutralTest, StoresOffsetPlus128BothWays) {
  EXPECT_EQ(NeutralOffset(GetParam().byte), GetParam().offset);
  EXPECT_EQ(NeutralByte(GetParam().offset), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, NeutralTest,
    ::testing::Values(NeutralCase{"ZeroIsBelowTrackBar", 0, -128}, NeutralCase{"Minimum", 1, -127},
                      NeutralCase{"Centre", 128, 0}, NeutralCase{"Maximum", 255, 127},
                      NeutralCase{"SlightlyLeft", 123, -5}),
    CaseName<NeutralCase>);

}  // namespace
