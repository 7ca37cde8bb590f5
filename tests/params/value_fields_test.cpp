// The settings in words and units, and which settings two blocks differ in.
#include "params/value_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace block_offset;

// Throwing instead of returning a dummy makes gtest fail the test with the missing key named.
const Field& Find(const std::vector<Field>& fields, const std::string& key) {
  const auto it = std::find_if(fields.begin(), fields.end(),
                               [&key](const Field& f) { return f.key == key; });
  if (it == fields.end()) throw std::runtime_error("no field " + key);
  return *it;
}

// Every setting gets a value whose text is distinct, and overload is on so the levels count as in
// use.
Kind3Values SomeValues() {
  Kind3Values v;
  v.angle = 120;
  v.neutral = -5;
  v.damping = 300;
  v.pwm = 153;
  v.sensitivity = 2;
  v.signalMode = SignalMode::Standard;
  v.ppmRange = 1;
  v.softStart = true;
  v.inversion = false;
  v.lostSignal = LostSignalAction::KeepPosition;
  v.overload = true;
  // Each level is {percent, seconds}; 83 * 0.102 = 8.466 s is shown as "8.5 s" but kept unrounded
  // as the value.
  v.levels = {{{60.0, 83 * 0.102}, {29.0, 0.0}, {100.0, 10.5}}};
  return v;
}

struct TextCase {
  const char* key;
  const char* name;
  const char* text;
};

TEST(DescribeKind3, NamesAndTextsAsTheWindowShowsThem) {
  const TextCase cases[] = {
      {"angle", "Servo Angle", "120"},
      {"neutral", "Servo Neutral", "-5"},
      {"damping", "Damping Factor", "300"},
      {"pwm_power", "PWM Power", "60.0 %"},
      {"sensitivity", "Sensitivity", "Midium"},
      {"signal_mode", "Signal Mode", "Standard"},
      {"pulse_range", "PPM Range", "900~2100 us"},
      {"soft_start", "Soft Start", "On"},
      {"inversion", "Inversion", "Off"},
      {"lost_signal", "Lose PPM Protection", "Keep Position"},
      {"overload_protection", "Over Load Protection", "On"},
      {"level1_time", "Level 1 Time", "8.5 s"},
      {"level1_pwm", "Level 1 PWM", "60.0 %"},
      {"level2_time", "Level 2 Time", "0.0 s"},
      {"level2_pwm", "Level 2 PWM", "29.0 %"},
      {"level3_time", "Level 3 Time", "10.5 s"},
      {"level3_pwm", "Level 3 PWM", "100.0 %"},
  };
  const std::vector<Field> fields = DescribeKind3(SomeValues());
  // The fields must come in the listed order, and all of them are in use while overload protection
  // is on.
  ASSERT_EQ(fields.size(), std::size(cases));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(cases[i].key);
    EXPECT_EQ(fields[i].key, cases[i].key);  // the window's order
    EXPECT_EQ(fields[i].name, cases[i].name);
    EXPECT_EQ(fields[i].text, cases[i].text);
    EXPECT_TRUE(fields[i].inUse);
  }
}

TEST(DescribeKind3, ValuesForScripts) {
  const std::vector<Field> fields = DescribeKind3(SomeValues());
  EXPECT_EQ(Find(fields, "angle").value, FieldValue{120});
  EXPECT_EQ(Find(fields, "neutral").value, FieldValue{-5});
  EXPECT_EQ(Find(fields, "pwm_power").value, FieldValue{60.0});
  EXPECT_EQ(Find(fields, "pwm_power").unit, "%");
  EXPECT_EQ(Find(fields, "sensitivity").value, FieldValue{std::string("Midium")});
  EXPECT_EQ(Find(fields, "pulse_range").value, FieldValue{std::string("900~2100")});
  EXPECT_EQ(Find(fields, "pulse_range").unit, "us");
  EXPECT_EQ(Find(fields, "soft_start").value, FieldValue{true});
  EXPECT_EQ(Find(fields, "level1_time").value, FieldValue{83 * 0.102});
  EXPECT_EQ(Find(fields, "level1_time").unit, "s");
}

struct ModeCase {
  const char* name;
  SignalMode mode;
  int ppmRange;
  const char* modeText;
  const char* rangeText;
};

// Narrow band and SSR ignore ppmRange; under Standard, index 0 gives 500~2500, 1 gives 900~2100
// and 2 gives 1100~1900.
TEST(DescribeKind3, SignalModeAndPulseRange) {
  const ModeCase cases[] = {
      {"narrow band ignores the range index", SignalMode::NarrowBand, 0, "Narrow Band", "450~1050 us"},
      {"SSR ignores the range index", SignalMode::Ssr, 1, "SANWA SSR", "130~470 us"},
      {"standard range 0", SignalMode::Standard, 0, "Standard", "500~2500 us"},
      {"standard range 2", SignalMode::Standard, 2, "Standard", "1100~1900 us"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Kind3Values v = SomeValues();
    v.signalMode = c.mode;
    v.ppmRange = c.ppmRange;
    const std::vector<Field> fields = DescribeKind3(v);
    EXPECT_EQ(Find(fields, "signal_mode").text, c.modeText);
    EXPECT_EQ(Find(fields, "pulse_range").text, c.rangeText);
  }
}

TEST(DescribeKind3, LevelsAreNotInUseWhileProtectionIsOff) {
  Kind3Values v = SomeValues();
  v.overload = false;
  for (const Field& f : DescribeKind3(v)) {
    SCOPED_TRACE(f.key);
    // rfind("level", 0) == 0 is a prefix test: only keys starting with "level" turn not in use.
    EXPECT_EQ(f.inUse, f.key.rfind("level", 0) != 0);
  }
  EXPECT_EQ(Find(DescribeKind3(v), "level1_time").text, "8.5 s");  // still the block's
}

TEST(DescribeKind4, PowerProPtlAndInversion) {
  // Power 2 shows as 2 * 100 / 255 = 0.78, rounded to "0.8 %", and ProPTL 255 shows as 25.5 s.
  const std::vector<Field> fields = DescribeKind4(Kind4Values{.pwm = 2, .proPtl = 255, .inversion = true});
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].key, "pwm_power");
  EXPECT_EQ(fields[0].name, "PWM Power");
  EXPECT_EQ(fields[0].text, "0.8 %");
  EXPECT_EQ(fields[1].key, "proptl");
  EXPECT_EQ(fields[1].name, "ProPTL");
  EXPECT_EQ(fields[1].text, "25.5 s");
  EXPECT_EQ(fields[1].unit, "s");
  EXPECT_EQ(fields[2].key, "inversion");
  EXPECT_EQ(fields[2].text, "On");
}

ParameterBlock BaseBlock() {
  ParameterBlock block{};
  // Each byte gets a distinct filler, 0x30 + i, before the named settings are overwritten.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0x30 + i);
  // 15312 is 0x3BD0, the same PulseMax word used in the word layout tests.
  WriteWord(block, PulseMax, 15312);
  block[Angle1] = 120;
  block[Neutral] = 128;
  block[Sensitivity] = 0x20;
  block[ModeFlags] = 0x00;
  // SetSelect 0 shows set 0, so only Damping0 and Pwm0 are visible settings.
  block[SetSelect] = 0x00;
  block[Pwm0] = 150;
  WriteWord(block, Damping0, 200);
  return block;
}

struct DiffCase {
  const char* name;
  std::function<void(ParameterBlock&)> change;
  std::vector<std::string> keys;  // what the diff names, in order
};

// Within one kind both sides carry every key, so after.key names the change.
std::vector<std::string> Keys(const std::vector<FieldChange>& changes) {
  std::vector<std::string> keys;
  for (const FieldChange& c : changes) keys.push_back(c.after.key);
  return keys;
}

TEST(DiffFields, Kind3BlocksThatDifferInOneByte) {
  const DiffCase cases[] = {
      {"angle", [](ParameterBlock& b) { b[Angle1] = 90; }, {"angle"}},
      {"Angle2 is no setting", [](ParameterBlock& b) { b[Angle2] = 90; }, {}},
      {"neutral", [](ParameterBlock& b) { b[Neutral] = 100; }, {"neutral"}},
      {"shown damping", [](ParameterBlock& b) { WriteWord(b, Damping0, 201); }, {"damping"}},
      {"damping of a set not shown", [](ParameterBlock& b) { WriteWord(b, Damping1, 201); }, {}},
      {"power", [](ParameterBlock& b) { b[Pwm0] = 151; }, {"pwm_power"}},
      {"power under the range shows as 100", [](ParameterBlock& b) { b[Pwm0] = 90; }, {"pwm_power"}},
      {"sensitivity", [](ParameterBlock& b) { b[Sensitivity] = 0x30; }, {"sensitivity"}},
      {"sensitivity's low nibble is no setting", [](ParameterBlock& b) { b[Sensitivity] = 0x27; }, {}},
      {"narrow band", [](ParameterBlock& b) { b[ModeFlags] = 0x08; }, {"signal_mode", "pulse_range"}},
      {"pulse range", [](ParameterBlock& b) { WriteWord(b, PulseMax, 12862); }, {"pulse_range"}},
      {"PulseMin is no setting", [](ParameterBlock& b) { WriteWord(b, PulseMin, 1); }, {}},
      {"soft start", [](ParameterBlock& b) { b[ModeFlags] = 0x10; }, {"soft_start"}},
      {"inversion", [](ParameterBlock& b) { b[ModeFlags] = 0x02; }, {"inversion"}},
      {"polarity alone is no setting", [](ParameterBlock& b) { b[ModeFlags] = 0x01; }, {}},
      {"lost signal", [](ParameterBlock& b) { b[ModeFlags] = 0x40; }, {"lost_signal"}},
      {"lost bit 5 alone is still Release", [](ParameterBlock& b) { b[ModeFlags] = 0x20; }, {}},
      {"overload protection, levels alike", [](ParameterBlock& b) { b[ModeFlags] = 0x80; },
       {"overload_protection"}},
      {"a level while protection is off", [](ParameterBlock& b) { b[L2Pwm] = 1; }, {}},
      {"the servo's name", [](ParameterBlock& b) { b[NameField] = 'X'; }, {}},
  };
  const ParameterBlock base = BaseBlock();
  // Each case changes one byte of a copy of base and expects exactly the listed keys; narrow band
  // changes two, signal_mode and pulse_range.
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterBlock other = base;
    c.change(other);
    const auto changes =
        DiffFields(DescribeKind3(BlockToValues3(base)), DescribeKind3(BlockToValues3(other)));
    EXPECT_EQ(Keys(changes), c.keys);
  }
}

TEST(DiffFields, NamesBothValues) {
  ParameterBlock a = BaseBlock();
  ParameterBlock b = a;
  // Overload protection is switched on in both blocks so that the level times count as settings.
  a[ModeFlags] = b[ModeFlags] = 0x80;
  // 83 * 0.102 = 8.466 shows as "8.5 s" and 84 * 0.102 = 8.568 as "8.6 s".
  b[L1Time] = 83;
  a[L1Time] = 84;
  const auto changes = DiffFields(DescribeKind3(BlockToValues3(a)), DescribeKind3(BlockToValues3(b)));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].before.name, "Level 1 Time");
  EXPECT_EQ(changes[0].before.text, "8.6 s");
  EXPECT_EQ(changes[0].after.text, "8.5 s");
}

TEST(DiffFields, Kind4BlocksThatDifferInOneByte) {
  const DiffCase cases[] = {
      {"power", [](ParameterBlock& b) { b[Pwm0] = 7; }, {"pwm_power"}},
      {"power 0 and 2 both show 2", [](ParameterBlock& b) { b[Pwm0] = 0; }, {}},
      {"ProPTL", [](ParameterBlock& b) { b[ProPtl] = 0; }, {"proptl"}},
      {"inversion", [](ParameterBlock& b) { b[ModeFlags] = 0x02; }, {"inversion"}},
      {"set 1's power is no setting", [](ParameterBlock& b) { b[Pwm1] = 0; }, {}},
  };
  ParameterBlock base = BaseBlock();
  // With Pwm0 at 2, setting it to 0 leaves the shown power unchanged, so no change is reported.
  base[Pwm0] = 2;
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterBlock other = base;
    c.change(other);
    const auto changes =
        DiffFields(DescribeKind4(BlockToValues4(base)), DescribeKind4(BlockToValues4(other)));
    EXPECT_EQ(Keys(changes), c.keys);
  }
}

TEST(DiffFields, KeysOnOneSideAreReportedAgainstAnEmptyField) {
  const std::vector<Field> kind3 = DescribeKind3(SomeValues());
  const std::vector<Field> kind4 = DescribeKind4(Kind4Values{});
  // A key found on one side only is paired with a field that carries the key but has empty text
  // and is not in use.
  const auto changes = DiffFields(kind4, kind3);
  // pwm_power and inversion are in both; proptl only before; the rest only after.
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes[0].before.key, "pwm_power");
  const auto proptl = std::find_if(changes.begin(), changes.end(),
                                   [](const FieldChange& c) { return c.before.key == "proptl"; });
  ASSERT_NE(proptl, changes.end());
  EXPECT_EQ(proptl->after.text, "");
  EXPECT_FALSE(proptl->after.inUse);
  const auto angle = std::find_if(changes.begin(), changes.end(),
                                  [](const FieldChange& c) { return c.after.key == "angle"; });
  ASSERT_NE(angle, changes.end());
  EXPECT_EQ(angle->before.key, "angle");
  EXPECT_EQ(angle->before.text, "");
  // The count is pwm_power (60.0 % against the kind-4 default), proptl, and the 15 kind-3-only
  // keys; inversion is off on both sides and is not reported.
  EXPECT_EQ(changes.size(), 1u + 1u + (kind3.size() - 2));  // power, ProPTL, every kind-3-only key
}

}  // namespace
