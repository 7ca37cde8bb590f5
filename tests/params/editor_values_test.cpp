// The editor's values without widgets: what showing a block gives, and what
// writing the values does to a block. Agreement with the window's controls
// is proven by the property test in tests/params/editor; these cases pin the
// rules themselves.
#include "params/editor_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "params/level_conversions.h"

namespace {

using namespace block_offset;
using Patch = std::vector<std::pair<std::size_t, std::uint8_t>>;

// A block that the editor writes back unchanged (standard mode, every field
// inside its control's range, set 3's power 20 below the others), so that
// each case changes only what it names.
ParameterBlock BaseBlock() {
  // Each byte starts as 0xA0 plus its offset, wrapping through the 8-bit cast, so it differs from
  // its neighbours and a byte written to the wrong place shows up. The fields below are then set
  // to values the editor writes back as they are.
  ParameterBlock block{};
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
  // PulseMax 15312 reads as range 0. Together with PulseMin these are the words that range writes,
  // so a standard-mode write leaves them alone.
  WriteWord(block, PulseMax, 15312);
  WriteWord(block, PulseMin, 3062);
  // The editor reads only Angle1 but writes the angle into both, so the two must be equal for the
  // block to come back unchanged.
  block[Angle1] = 120;
  block[Angle2] = 120;
  // The neutral is the byte minus 128, so 128 shows 0 and byte 123 shows -5.
  block[Neutral] = 128;
  // 0x20 reads as High and is also the byte High writes, unlike 0x25, which reads High but is
  // written as 0x20.
  block[Sensitivity] = 0x20;
  // No mode bits means standard mode. Inversion, soft start and protection are off, and the
  // lost-signal choice is Release.
  block[ModeFlags] = 0x00;
  block[SetSelect] = 0x00;
  // Every set gets power 150 and damping 200, inside the controls' ranges of 100 to 255 and 50 to
  // 600.
  for (const ParameterSetOffsets& set : kParameterSets) {
    block[set.pwm] = 150;
    WriteWord(block, set.damping, 200);
  }
  // The writer puts set 3's power 20 below the shown power, so 150 comes back as 130 there.
  block[Pwm3] = 130;
  return block;
}

ParameterBlock Patched(const Patch& patch) {
  ParameterBlock block = BaseBlock();
  // Patch entries are applied in order, so a later entry for the same offset wins.
  for (const auto& [at, byte] : patch) block[at] = byte;
  return block;
}

Patch Word(std::size_t at, std::uint16_t value) {
  // High byte first, as the block's words are read: 300 becomes 0x01, 0x2C.
  return {{at, static_cast<std::uint8_t>(value >> 8)}, {at + 1, static_cast<std::uint8_t>(value)}};
}

struct ShowCase {
  const char* name;
  Patch patch;
  // Picks one field as an int, so a single table can check fields of different types, with enums
  // and bools converted.
  std::function<int(const Kind3Values&)> read;
  int expected;
};

int Mode(const Kind3Values& v) { return static_cast<int>(v.signalMode); }
int Lost(const Kind3Values& v) { return static_cast<int>(v.lostSignal); }

// The narrow band bit outranks SSR. PulseMax 15007 and up is range 0, 12281 to 15006 is range 1,
// and anything lower is range 2. Sensitivity bytes fall into four bands, and angle, power and
// damping are clamped to their controls. SetSelect bit 6 alone switches to set 1.
TEST(BlockToValues3, ShowsWhatTheControlsCanHold) {
  const ShowCase cases[] = {
      {"both mode bits show narrow band", {{ModeFlags, 0x0C}}, Mode,
       static_cast<int>(SignalMode::NarrowBand)},
      {"SSR bit alone shows SSR", {{ModeFlags, 0x04}}, Mode, static_cast<int>(SignalMode::Ssr)},
      {"no mode bit shows standard", {{ModeFlags, 0xF3}}, Mode,
       static_cast<int>(SignalMode::Standard)},
      {"PulseMax 15312 is range 0", Word(PulseMax, 15312), [](auto& v) { return v.ppmRange; }, 0},
      {"PulseMax 12862 is range 1", Word(PulseMax, 12862), [](auto& v) { return v.ppmRange; }, 1},
      {"PulseMax 11637 is range 2", Word(PulseMax, 11637), [](auto& v) { return v.ppmRange; }, 2},
      {"PulseMax 15000 is range 1", Word(PulseMax, 15000), [](auto& v) { return v.ppmRange; }, 1},
      {"PulseMax 0 is range 2", Word(PulseMax, 0), [](auto& v) { return v.ppmRange; }, 2},
      {"just above 2450 us is range 0", Word(PulseMax, 15007), [](auto& v) { return v.ppmRange; }, 0},
      {"just below 2450 us is range 1", Word(PulseMax, 15006), [](auto& v) { return v.ppmRange; }, 1},
      {"just above 2005 us is range 1", Word(PulseMax, 12281), [](auto& v) { return v.ppmRange; }, 1},
      {"just below 2005 us is range 2", Word(PulseMax, 12280), [](auto& v) { return v.ppmRange; }, 2},
      {"sensitivity 0x00 is Ultra High", {{Sensitivity, 0x00}}, [](auto& v) { return v.sensitivity; }, 0},
      {"sensitivity 0x10 is Ultra High", {{Sensitivity, 0x10}}, [](auto& v) { return v.sensitivity; }, 0},
      {"sensitivity 0x25 is High", {{Sensitivity, 0x25}}, [](auto& v) { return v.sensitivity; }, 1},
      {"sensitivity 0x90 is Low", {{Sensitivity, 0x90}}, [](auto& v) { return v.sensitivity; }, 3},
      {"angle 0 shows the minimum 1", {{Angle1, 0}}, [](auto& v) { return v.angle; }, 1},
      {"angle 255 shows 255", {{Angle1, 255}}, [](auto& v) { return v.angle; }, 255},
      {"Angle2 is never read", {{Angle2, 7}}, [](auto& v) { return v.angle; }, 120},
      {"neutral byte 0 shows -127", {{Neutral, 0}}, [](auto& v) { return v.neutral; }, -127},
      {"neutral byte 255 shows 127", {{Neutral, 255}}, [](auto& v) { return v.neutral; }, 127},
      {"neutral byte 123 shows -5", {{Neutral, 123}}, [](auto& v) { return v.neutral; }, -5},
      {"set 0 power 90 shows the minimum 100", {{Pwm0, 90}}, [](auto& v) { return v.pwm; }, 100},
      {"set 0 damping 0 shows the minimum 50", Word(Damping0, 0), [](auto& v) { return v.damping; }, 50},
      {"set 0 damping 601 shows the maximum 600", Word(Damping0, 601),
       [](auto& v) { return v.damping; }, 600},
      {"set 0 damping 0x1234 shows 600", Word(Damping0, 0x1234), [](auto& v) { return v.damping; }, 600},
      {"set 1 power is hidden without SetSelect", {{Pwm1, 222}}, [](auto& v) { return v.pwm; }, 150},
      {"SetSelect bit 6 shows set 1's power", {{SetSelect, 0x40}, {Pwm1, 222}},
       [](auto& v) { return v.pwm; }, 222},
      {"SetSelect bit 6 shows set 1's damping", {{SetSelect, 0x40}, {Damping1, 0x01}, {Damping1 + 1, 0x2C}},
       [](auto& v) { return v.damping; }, 300},
      {"other SetSelect bits show set 0", {{SetSelect, 0xBF}, {Pwm1, 222}},
       [](auto& v) { return v.pwm; }, 150},
      {"lost bit 5 alone reads Release", {{ModeFlags, 0x20}}, Lost, 0},
      {"lost bit 6 reads Keep Position", {{ModeFlags, 0x40}}, Lost, 1},
      {"lost bits 5 and 6 read Go Neutral", {{ModeFlags, 0x60}}, Lost, 2},
      {"inversion bit checks the box", {{ModeFlags, 0x02}}, [](auto& v) { return int{v.inversion}; }, 1},
      {"polarity bit alone leaves it clear", {{ModeFlags, 0x01}},
       [](auto& v) { return int{v.inversion}; }, 0},
      {"soft start bit", {{ModeFlags, 0x10}}, [](auto& v) { return int{v.softStart}; }, 1},
      {"overload bit", {{ModeFlags, 0x80}}, [](auto& v) { return int{v.overload}; }, 1},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case patches only its own bytes on a fresh base block and reads one field, so a failure
    // names a single rule.
    EXPECT_EQ(c.read(BlockToValues3(Patched(c.patch))), c.expected);
  }
}

TEST(BlockToValues3, LevelsAreTheBlocksEvenWithProtectionOff) {
  // The overload bit is clear, yet the levels are still decoded, because the window's disabled
  // edits still hold them.
  const ParameterBlock block =
      Patched({{ModeFlags, 0x00}, {L1Pwm, 153}, {L1Time, 83}, {L2Pwm, 100}, {L3Pwm, 255}, {L3Time, 0}});
  const Kind3Values v = BlockToValues3(block);
  EXPECT_FALSE(v.overload);
  // 153 is exactly 60 percent of 255.
  EXPECT_EQ(v.levels[0].pwmPercent, 60.0);
  // A time byte counts 0.102 s, compared here against the exact double product; 83 gives about
  // 8.47 s.
  EXPECT_EQ(v.levels[0].seconds, 83 * 0.102);
  // The edit holds the single-precision percent, not the closer double.
  EXPECT_EQ(v.levels[1].pwmPercent, 39.215686798095703125);
  EXPECT_EQ(v.levels[2].pwmPercent, 100.0);
  EXPECT_EQ(v.levels[2].seconds, 0.0);
}

// A block shown and its values written into a block: the bytes that come out.
struct WriteCase {
  const char* name;
  Patch shown;   // patch of the block whose values are written
  Patch target;  // patch of the block they are written into
  // Bytes that must differ from the target; every other byte must equal the target's.
  Patch expected;
};

TEST(ValuesToBlock3, WritesAsTheEditorDoes) {
  // Narrow band and SSR each write their own four limit bytes at offsets 0 to 3, and standard mode
  // writes the pair for its range index. Sensitivity is written as its band's byte: 0x10, 0x20 or
  // 0x40. On inversion bits 0 and 1, checking the box on 0x01 gives 0x02 and on 0x00 gives 0x03,
  // while a state that already matches leaves both bits as they were. Time bytes need not survive:
  // 83 comes back as 82 and 99 as 98.
  const WriteCase cases[] = {
      {"both mode bits: SSR bit cleared, narrow band limits",
       {{ModeFlags, 0x0C}}, {}, {{ModeFlags, 0x08}, {0, 0x19}, {1, 0x1F}, {2, 0x0A}, {3, 0xC4}}},
      {"SSR mode writes its limits", {{ModeFlags, 0x04}}, {}, {{ModeFlags, 0x04}, {0, 0x0B}, {1, 0x3E}, {2, 0x03}, {3, 0x1C}}},
      {"mode bits of the target give way", {}, {{ModeFlags, 0x0C}}, {{ModeFlags, 0x00}}},
      {"standard mode writes the table pair of its index",
       Word(PulseMax, 15000), {}, {{0, 0x32}, {1, 0x3E}, {2, 0x15}, {3, 0x88}}},
      {"range 2 pair", Word(PulseMax, 0), {}, {{0, 0x2D}, {1, 0x75}, {2, 0x1A}, {3, 0x51}}},
      {"sensitivity 0x00 written as 0x10", {{Sensitivity, 0x00}}, {}, {{Sensitivity, 0x10}}},
      {"sensitivity 0x25 written as 0x20", {{Sensitivity, 0x25}}, {}, {{Sensitivity, 0x20}}},
      {"sensitivity 0xF0 written as 0x40", {{Sensitivity, 0xF0}}, {}, {{Sensitivity, 0x40}}},
      {"angle 0 written as 1 into both angles", {{Angle1, 0}}, {{Angle2, 99}}, {{Angle1, 1}, {Angle2, 1}}},
      {"neutral 0 written as 1", {{Neutral, 0}}, {}, {{Neutral, 1}}},
      {"power 90 written as 100, set 3 as 80", {{Pwm0, 90}}, {},
       {{Pwm0, 100}, {Pwm1, 100}, {Pwm2, 100}, {Pwm3, 80}}},
      {"power 255, set 3 as 235", {{Pwm0, 255}}, {}, {{Pwm0, 255}, {Pwm1, 255}, {Pwm2, 255}, {Pwm3, 235}}},
      {"set 1 shown goes into all four sets", {{SetSelect, 0x40}, {Pwm1, 222}, {Damping1, 0x01}, {Damping1 + 1, 0x2C}},
       {},
       {{Pwm0, 222}, {Pwm1, 222}, {Pwm2, 222}, {Pwm3, 202}, {Damping0, 0x01}, {Damping0 + 1, 0x2C},
        {Damping1, 0x01}, {Damping1 + 1, 0x2C}, {Damping2, 0x01}, {Damping2 + 1, 0x2C},
        {Damping3, 0x01}, {Damping3 + 1, 0x2C}}},
      {"damping over the range written as 600", Word(Damping0, 0xFFFF), {},
       {{Damping0, 0x02}, {Damping0 + 1, 0x58}, {Damping1, 0x02}, {Damping1 + 1, 0x58},
        {Damping2, 0x02}, {Damping2 + 1, 0x58}, {Damping3, 0x02}, {Damping3 + 1, 0x58}}},
      {"lost bit 5 alone written as Release", {{ModeFlags, 0x20}}, {{ModeFlags, 0x20}}, {{ModeFlags, 0x00}}},
      {"Keep Position sets bit 6 alone", {{ModeFlags, 0x40}}, {{ModeFlags, 0x20}}, {{ModeFlags, 0x40}}},
      {"inversion 0x01 checked becomes 0x02", {{ModeFlags, 0x02}}, {{ModeFlags, 0x01}}, {{ModeFlags, 0x02}}},
      {"inversion 0x02 unchecked becomes 0x01", {{ModeFlags, 0x00}}, {{ModeFlags, 0x02}}, {{ModeFlags, 0x01}}},
      {"inversion 0x00 checked becomes 0x03", {{ModeFlags, 0x02}}, {{ModeFlags, 0x00}}, {{ModeFlags, 0x03}}},
      {"inversion unchanged keeps polarity", {{ModeFlags, 0x02}}, {{ModeFlags, 0x03}}, {{ModeFlags, 0x03}}},
      {"protection off keeps the target's levels",
       {{ModeFlags, 0x00}, {L1Pwm, 1}, {L1Time, 2}, {L3Time, 3}},
       {{ModeFlags, 0x80}, {L1Pwm, 11}, {L1Time, 12}, {L3Time, 13}},
       {{ModeFlags, 0x00}, {L1Pwm, 11}, {L1Time, 12}, {L3Time, 13}}},
      {"protection on writes the shown levels",
       {{ModeFlags, 0x80}, {L1Pwm, 153}, {L1Time, 84}, {L2Pwm, 74}, {L2Time, 102}, {L3Pwm, 255}, {L3Time, 0}},
       {{L1Pwm, 11}, {L1Time, 12}, {L2Pwm, 13}, {L2Time, 14}, {L3Pwm, 15}, {L3Time, 16}},
       {{ModeFlags, 0x80}, {L1Pwm, 153}, {L1Time, 84}, {L2Pwm, 74}, {L2Time, 102}, {L3Pwm, 255}, {L3Time, 0}}},
      {"time byte 83 comes back as 82", {{ModeFlags, 0x80}, {L1Time, 83}, {L2Time, 99}, {L3Time, 98}}, {},
       {{ModeFlags, 0x80}, {L1Time, 82}, {L2Time, 98}, {L3Time, 98}}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterBlock block = BaseBlock();
    for (const auto& [at, byte] : c.target) block[at] = byte;
    ParameterBlock expected = block;
    for (const auto& [at, byte] : c.expected) expected[at] = byte;
    // The shown values are written into the target-patched block and then every byte is compared,
    // so any write outside the expected list fails.
    ValuesToBlock3(BlockToValues3(Patched(c.shown)), block);
    for (std::size_t at = 0; at < kParameterBlockSize; ++at)
      EXPECT_EQ(int{block[at]}, int{expected[at]}) << "byte " << at;
  }
}

// Values a front end builds need not fit the controls; they are written as
// the controls would hold them.
struct ClampCase {
  const char* name;
  // Changes the values decoded from the base block, so only the named field leaves its control's
  // range.
  std::function<void(Kind3Values&)> set;
  Patch expected;
};

TEST(ValuesToBlock3, TakesValuesToTheControlsRanges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Time levels convert by truncation: 1.0 s gives byte 9 (9.8) and 10.5 s gives 102 (102.9),
  // while 60 percent gives 153. NaN levels become byte 0, and 1e300 and 2e6 write the same bytes
  // as 1e6. Neutral 200 is held at 127, which is byte 255.
  const ClampCase cases[] = {
      {"angle 300 written as 255", [](Kind3Values& v) { v.angle = 300; }, {{Angle1, 255}, {Angle2, 255}}},
      {"angle -5 written as 1", [](Kind3Values& v) { v.angle = -5; }, {{Angle1, 1}, {Angle2, 1}}},
      {"neutral 200 written as 127", [](Kind3Values& v) { v.neutral = 200; }, {{Neutral, 255}}},
      {"power 20 written as 100", [](Kind3Values& v) { v.pwm = 20; },
       {{Pwm0, 100}, {Pwm1, 100}, {Pwm2, 100}, {Pwm3, 80}}},
      {"sensitivity 9 written as Low", [](Kind3Values& v) { v.sensitivity = 9; }, {{Sensitivity, 0x40}}},
      {"range index 7 counts as 2", [](Kind3Values& v) { v.ppmRange = 7; },
       {{0, 0x2D}, {1, 0x75}, {2, 0x1A}, {3, 0x51}}},
      {"a NaN level is held as 0",
       [nan](Kind3Values& v) { v.overload = true; v.levels = {{{nan, nan}, {60.0, 1.0}, {100.0, 10.5}}}; },
       {{ModeFlags, 0x80}, {L1Pwm, 0}, {L1Time, 0}, {L2Pwm, 153}, {L2Time, 9}, {L3Pwm, 255}, {L3Time, 102}}},
      {"a huge level is held at the edit's bound",
       [](Kind3Values& v) { v.overload = true; v.levels = {{{1e300, 1e300}, {2e6, 2e6}, {1e6, 1e6}}}; },
       {{ModeFlags, 0x80}, {L1Pwm, pwmByte(1e6)}, {L1Time, timeByte(1e6)}, {L2Pwm, pwmByte(1e6)},
        {L2Time, timeByte(1e6)}, {L3Pwm, pwmByte(1e6)}, {L3Time, timeByte(1e6)}}},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterBlock block = BaseBlock();
    Kind3Values values = BlockToValues3(block);
    c.set(values);
    ParameterBlock expected = block;
    for (const auto& [at, byte] : c.expected) expected[at] = byte;
    // The write lands on the base block itself, so the expected bytes are the base's own with the
    // named ones replaced.
    ValuesToBlock3(values, block);
    for (std::size_t at = 0; at < kParameterBlockSize; ++at)
      EXPECT_EQ(int{block[at]}, int{expected[at]}) << "byte " << at;
  }
}

// Uniform bytes with no fields pulled to the edges; the first write in the round-trip test brings
// them into range.
ParameterBlock RandomBlock(std::mt19937& random) {
  ParameterBlock block;
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : block) b = static_cast<std::uint8_t>(byte(random));
  return block;
}

// A written block shown and written again does not change: nothing drifts
// on repeated Open and Save.
TEST(ValuesToBlock3, SecondRoundTripChangesNothing) {
  std::mt19937 random(31);
  for (int i = 0; i < 500; ++i) {
    ParameterBlock block = RandomBlock(random);
    // The first write turns arbitrary bytes into ones the controls can hold: clamped, put into
    // bands, and with at most one mode bit.
    ValuesToBlock3(BlockToValues3(block), block);
    const Kind3Values once = BlockToValues3(block);
    ParameterBlock again = block;
    // again starts as a copy of the written block, so the comparison catches any byte the second
    // write moves.
    ValuesToBlock3(once, again);
    ASSERT_EQ(again, block) << "block " << i;
  }
}

struct Kind4Case {
  const char* name;
  Patch shown;
  Patch target;
  Patch expected;
};

TEST(Kind4Values, WritesPowerProPtlAndInversionOnly) {
  // Kind 4 clamps power to 2 through 255, writes ProPTL as it is, and leaves sets 1 to 3
  // untouched. Every flag bit except bits 0 and 1 is left alone, and those two follow the same
  // inversion rule as kind 3.
  const Kind4Case cases[] = {
      {"power 0 written as the minimum 2", {{Pwm0, 0}}, {}, {{Pwm0, 2}}},
      {"power 1 written as 2", {{Pwm0, 1}}, {}, {{Pwm0, 2}}},
      {"power 255 kept", {{Pwm0, 255}}, {}, {{Pwm0, 255}}},
      {"ProPTL 0 and 255 kept", {{ProPtl, 0}}, {{ProPtl, 255}}, {{ProPtl, 0}}},
      {"sets 1 to 3 keep their powers", {{Pwm0, 77}, {Pwm1, 1}, {Pwm2, 2}, {Pwm3, 3}}, {}, {{Pwm0, 77}}},
      {"inversion checked on 0x01 gives 0x02", {{ModeFlags, 0x02}}, {{ModeFlags, 0xFD}}, {{ModeFlags, 0xFE}}},
      {"inversion unchecked on 0x02 gives 0x01", {{ModeFlags, 0xFD}}, {{ModeFlags, 0x02}}, {{ModeFlags, 0x01}}},
      {"other flag bits of the shown block go nowhere", {{ModeFlags, 0xFC}}, {{ModeFlags, 0x00}},
       {{ModeFlags, 0x00}}},
  };
  for (const Kind4Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterBlock block = BaseBlock();
    for (const auto& [at, byte] : c.target) block[at] = byte;
    ParameterBlock expected = block;
    // The base block's own ProPTL and power are what a shown block without
    // a patch writes.
    expected[Pwm0] = 150;
    expected[ProPtl] = static_cast<std::uint8_t>(0xA0 + ProPtl);
    for (const auto& [at, byte] : c.expected) expected[at] = byte;
    // Every byte is compared, so any write beyond Pwm0, ProPtl and the two inversion bits fails.
    ValuesToBlock4(BlockToValues4(Patched(c.shown)), block);
    for (std::size_t at = 0; at < kParameterBlockSize; ++at)
      EXPECT_EQ(int{block[at]}, int{expected[at]}) << "byte " << at;
  }
}

TEST(Kind4Values, OutOfRangeValuesAreHeldAsTheTrackBarsWould) {
  ParameterBlock block = BaseBlock();
  // These values are built directly, not decoded from a block: power above 255 and ProPTL below 0
  // are held at the bars' ends.
  ValuesToBlock4(Kind4Values{.pwm = 400, .proPtl = -3, .inversion = false}, block);
  EXPECT_EQ(block[Pwm0], 255);
  EXPECT_EQ(block[ProPtl], 0);
  // The second write lands on the already changed block and checks the opposite ends: power 2 and
  // ProPTL 255.
  ValuesToBlock4(Kind4Values{.pwm = -1, .proPtl = 999, .inversion = false}, block);
  EXPECT_EQ(block[Pwm0], 2);
  EXPECT_EQ(block[ProPtl], 255);
}

}  // namespace
