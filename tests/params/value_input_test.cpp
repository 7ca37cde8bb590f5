// Settings changed by key: what is accepted, what is refused and why, and
// that giving every setting its shown value changes no byte.
#include "params/value_input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "params/value_fields.h"

namespace {

using namespace block_offset;

// A kind-3 block in the standard mode, range 0, overload protection on.
ParameterBlock SomeBlock() {
  // Builds the starting block every case edits; only these bytes are set, so an expected byte
  // below is the block's own value unless the change under test touches it. For example Neutral
  // holds 128, which the neutral case turns into 123 for -5, and Angle1 holds 120, which the
  // narrow band case halves to 60.
  ParameterBlock block{};
  WriteWord(block, PulseMax, 15312);
  block[Angle1] = 120;
  block[Neutral] = 128;
  WriteWord(block, Damping0, 300);
  block[Pwm0] = 153;
  block[Sensitivity] = 0x20;
  // Only the overload bit is set in the flags, so the overload level keys are accepted on this
  // block and refused once overload_protection is turned off in the same change list.
  block[ModeFlags] = mode_flag::OverloadBit;
  block[L1Pwm] = 204;
  block[L1Time] = 10;
  block[ProPtl] = 60;
  return block;
}

// Makes a change whose value is text to be parsed, as typed on a command line; the JSON-style
// cases build SettingChange directly with false and a typed value, and those are checked for type
// instead, as the string-versus-number refusals show.
SettingChange Text(std::string key, std::string value) {
  return {std::move(key), std::move(value), true};
}

// One refused change list; message is compared only as a prefix of the returned reason, so reasons
// that go on to list keys or choices need only their start here.
struct Refusal {
  const char* name;
  int kind;
  std::vector<SettingChange> changes;
  const char* message;
};

TEST(SettingsToBlock, RefusesWithTheKeyAndTheRange) {
  const Refusal cases[] = {
      {"unknown key",
       3,
       {Text("anglee", "1")},
       "unknown setting 'anglee'; a kind-3 servo has angle, "},
      {"kind-4 key on kind 3", 3, {Text("proptl", "1")}, "unknown setting 'proptl'"},
      {"kind-3 key on kind 4",
       4,
       {Text("angle", "1")},
       "unknown setting 'angle'; a kind-4 servo has pwm_power, proptl, inversion"},
      {"key twice", 3, {Text("angle", "10"), Text("angle", "11")}, "angle is given twice"},
      {"angle above", 3, {Text("angle", "256")}, "angle: 256 is out of range 1 to 255"},
      {"angle below", 3, {Text("angle", "0")}, "angle: 0 is out of range 1 to 255"},
      {"angle not whole", 3, {Text("angle", "100.5")}, "angle: 100.5 is not a whole number"},
      {"angle not a number", 3, {Text("angle", "ten")}, "angle: 'ten' is not a number"},
      {"angle trailing text", 3, {Text("angle", "10x")}, "angle: '10x' is not a number"},
      {"angle empty", 3, {Text("angle", "")}, "angle: '' is not a number"},
      {"angle infinite", 3, {Text("angle", "inf")}, "angle: expected a finite number"},
      {"angle as a JSON string",
       3,
       {{"angle", std::string("100"), false}},
       "angle: expected a number, got a string"},
      {"switch as a JSON number",
       3,
       {{"soft_start", 1.0, false}},
       "soft_start: expected true or false, got a number"},
      {"word as a JSON bool",
       3,
       {{"signal_mode", true, false}},
       "signal_mode: expected a string, got true or false"},
      {"switch word",
       3,
       {Text("soft_start", "maybe")},
       "soft_start: 'maybe' is neither on nor off"},
      {"neutral", 3, {Text("neutral", "-128")}, "neutral: -128 is out of range -127 to 127"},
      {"damping", 3, {Text("damping", "601")}, "damping: 601 is out of range 50 to 600"},
      {"power", 3, {Text("pwm_power", "30")}, "pwm_power: 30 % is out of range 39.2 to 100.0 %"},
      {"kind-4 power",
       4,
       {Text("pwm_power", "101")},
       "pwm_power: 101 % is out of range 0.8 to 100.0 %"},
      {"proptl", 4, {Text("proptl", "25.6")}, "proptl: 25.6 s is out of range 0.0 to 25.5 s"},
      {"sensitivity word",
       3,
       {Text("sensitivity", "Medium")},
       "sensitivity: 'Medium' is none of Ultra High, High, Midium, Low"},
      {"mode word",
       3,
       {Text("signal_mode", "SSR")},
       "signal_mode: 'SSR' is none of Narrow Band, SANWA SSR, Standard"},
      {"lost signal word",
       3,
       {Text("lost_signal", "Hold")},
       "lost_signal: 'Hold' is none of Release, Keep Position, Go Neutral Position"},
      {"range unknown",
       3,
       {Text("pulse_range", "1000~2000")},
       "pulse_range: '1000~2000' is none of"},
      {"narrow range in standard",
       3,
       {Text("pulse_range", "450~1050")},
       "pulse_range: 450~1050 is not a range of the Standard signal mode"},
      {"standard range in SSR",
       3,
       {Text("signal_mode", "SANWA SSR"), Text("pulse_range", "900~2100")},
       "pulse_range: the SANWA SSR signal mode has only 130~470"},
      {"level pwm",
       3,
       {Text("level1_pwm", "28.9")},
       "level1_pwm: 28.9 % is out of range 29 to 100 %"},
      {"level time",
       3,
       {Text("level3_time", "10.6")},
       "level3_time: 10.6 s is out of range 0 to 10.5 s"},
      {"level while protection off",
       3,
       {Text("overload_protection", "off"), Text("level2_pwm", "50")},
       "the overload levels are not in use while overload_protection is off"},
  };
  for (const Refusal& c : cases) {
    // A fresh zeroed output for each case, so nothing left by an earlier case can carry into a
    // later one.
    ParameterBlock out{};
    // SettingsToBlock returns an empty string when it accepts the changes and the reason
    // otherwise; here a non-empty reason is expected, always for SomeBlock as input.
    const std::string why = SettingsToBlock(c.kind, SomeBlock(), c.changes, out);
    // Cuts the reason to the expected message's length, so "unknown setting 'proptl'" passes
    // whatever key list follows; the full reason is printed on a mismatch.
    EXPECT_EQ(why.substr(0, std::string(c.message).size()), c.message) << c.name << ": " << why;
  }
}

// One accepted change list on a kind-3 block and the single byte it must leave at offset; other
// bytes are not checked here.
struct Accepted {
  const char* name;
  std::vector<SettingChange> changes;
  std::size_t offset;
  int byte;
};

TEST(SettingsToBlock, WritesTheChangedSettings) {
  // Expected bytes follow from the shown numbers: 100 % power gives 255 and 60 % gives 153, that
  // is 60 * 255 / 100; set 3 gets 255 - 20 = 235; 60.1 % lands on the same 153 as 60 %; an
  // explicitly given angle stays 120 even with Narrow Band.
  const Accepted cases[] = {
      {"angle into both angle bytes", {Text("angle", "100")}, Angle2, 100},
      {"neutral", {Text("neutral", "-5")}, Neutral, 123},
      {"percent to power", {Text("pwm_power", "100")}, Pwm0, 255},
      {"set 3 takes 20 less", {Text("pwm_power", "100")}, Pwm3, 235},
      {"power rounds to its step", {{"pwm_power", 60.1, false}, Text("angle", "1")}, Pwm0, 153},
      {"switch on",
       {Text("soft_start", "ON")},
       ModeFlags,
       mode_flag::OverloadBit | mode_flag::SoftStartBit},
      {"switch as JSON bool",
       {{"soft_start", true, false}},
       ModeFlags,
       mode_flag::OverloadBit | mode_flag::SoftStartBit},
      {"word without regard to case", {Text("sensitivity", "low")}, Sensitivity, 0x40},
      {"level percent", {Text("level1_pwm", "60")}, L1Pwm, 153},
      {"level seconds", {Text("level1_time", "5.0")}, L1Time, 49},
      {"range with its unit", {Text("pulse_range", "1100~1900 us")}, PulseMin, 0x1A},
      {"narrow band halves the angle", {Text("signal_mode", "narrow band")}, Angle1, 60},
      {"given angle is not rescaled",
       {Text("signal_mode", "Narrow Band"), Text("angle", "120")},
       Angle1,
       120},
      {"lost signal", {Text("lost_signal", "Go Neutral Position")}, ModeFlags, 0xE0},
  };
  for (const Accepted& c : cases) {
    ParameterBlock out{};
    // ASSERT stops at the first refused case, so the byte is never read from an output the call
    // did not fill.
    ASSERT_EQ(SettingsToBlock(3, SomeBlock(), c.changes, out), "") << c.name;
    EXPECT_EQ(out[c.offset], c.byte) << c.name;
  }
  ParameterBlock out{};
  // Kind 4 is checked apart because its keys differ: proptl 2.5 s is stored as 25, and inversion
  // on sets both the inversion and polarity bits while the overload bit from SomeBlock stays.
  ASSERT_EQ(SettingsToBlock(4, SomeBlock(), {Text("proptl", "2.5"), Text("inversion", "on")}, out),
            "");
  EXPECT_EQ(out[ProPtl], 25);
  EXPECT_EQ(out[ModeFlags],
            mode_flag::OverloadBit | mode_flag::InversionBit | mode_flag::PolarityBit);
}

// Every setting given as shown, as a JSON from show --json gives them,
// leaves every byte as it was, also where the controls would clamp or the
// level conversions would not give the byte back.
TEST(SettingsToBlock, ShownValuesChangeNoByte) {
  // A fixed seed keeps the 3000 random blocks the same on every run, so a failure names a block
  // index that can be reproduced.
  std::mt19937 random(1919);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 3000; ++i) {
    ParameterBlock block;
    // Every byte is random, not only valid values, so the round trip is also checked on bytes no
    // control would offer.
    for (auto& b : block) b = static_cast<std::uint8_t>(byte(random));
    for (int kind : {3, 4}) {
      // The shown fields come from decoding the block for the kind, and the same random block is
      // tried as both kinds.
      const std::vector<Field> fields =
          kind == 4 ? DescribeKind4(BlockToValues4(block)) : DescribeKind3(BlockToValues3(block));
      std::vector<SettingChange> changes;
      for (const Field& f : fields) {
        SettingInput value;
        // Whole-number field values are handed over as double, the way a JSON number arrives; any
        // other alternative is passed through unchanged, so switches stay bools and words stay
        // strings.
        std::visit(
            [&value](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, int>)
                value = double(v);
              else
                value = v;
            },
            f.value);
        // false marks the values as JSON-typed rather than text to parse, matching the JSON output
        // named in the comment above.
        changes.push_back({f.key, value, false});
      }
      ParameterBlock out{};
      // Giving every shown key at once must be accepted and must rebuild the input block byte for
      // byte.
      ASSERT_EQ(SettingsToBlock(kind, block, changes, out), "");
      ASSERT_EQ(out, block) << "kind " << kind << " block " << i;
    }
  }
}

TEST(SettingKeys, AreTheKeysOfTheShownFields) {
  // Kind 4 has exactly these three keys in this order; kind 3 has 17 with angle first, the same
  // order the unknown-setting reason lists them in.
  EXPECT_EQ(SettingKeys(4), (std::vector<std::string>{"pwm_power", "proptl", "inversion"}));
  EXPECT_EQ(SettingKeys(3).size(), 17u);
  EXPECT_EQ(SettingKeys(3).front(), "angle");
}

}  // namespace
