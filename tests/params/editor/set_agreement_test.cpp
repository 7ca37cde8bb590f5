// Settings changed by key (servoctl set and import) give the bytes the window
// writes: for many random blocks and random changes, the block is shown in
// the window, the same changes are made on its controls as a user makes them
// (mode boxes clicked, so the angle is rescaled), and EditorToBlock's bytes
// must equal SettingsToBlock's. When no value changes, the block stays as it
// came.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"
#include "params/editor_values.h"
#include "params/value_input.h"

namespace {

using namespace block_offset;

constexpr int kCasesPerKind = 1500;

int Uniform(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

bool OneIn(std::mt19937& random, int n) { return Uniform(random, 1, n) == 1; }

ParameterBlock RandomBlock(std::mt19937& random) {
  ParameterBlock block;
  for (auto& b : block) b = static_cast<std::uint8_t>(Uniform(random, 0, 255));
  if (OneIn(random, 2)) {
    constexpr std::array<std::uint16_t, 4> kPulseMax{15312, 12862, 11637, 15000};
    WriteWord(block, PulseMax, kPulseMax[static_cast<std::size_t>(Uniform(random, 0, 3))]);
    block[ModeFlags] &= static_cast<std::uint8_t>(~(mode_flag::NarrowBandBit | mode_flag::SsrBit));
  }
  if (OneIn(random, 2))
    WriteWord(block, Damping0, static_cast<std::uint16_t>(Uniform(random, 0, 700)));
  return block;
}

std::string Hex(const ParameterBlock& block) {
  std::ostringstream out;
  out << std::hex;
  for (std::uint8_t b : block) out << (b < 16 ? "0" : "") << int{b};
  return out.str();
}

// A value with one decimal, as typed.
double Tenths(std::mt19937& random, double low, double high) {
  return Uniform(random, static_cast<int>(low * 10), static_cast<int>(high * 10)) / 10.0;
}

// One change, and what the user does on the window's controls for it.
struct Step {
  SettingChange change;
  std::function<void(TForm1&)> onWindow;
};

const std::array<const char*, 3> kModes{"Narrow Band", "SANWA SSR", "Standard"};
const std::array<const char*, 3> kRanges{"500~2500", "900~2100", "1100~1900"};
const std::array<const char*, 4> kSensitivity{"Ultra High", "High", "Midium", "Low"};
const std::array<const char*, 3> kLost{"Release", "Keep Position", "Go Neutral Position"};

// The mode boxes clicked as a user does: the old mode's box off first.
void ClickMode(TForm1& form, int mode) {
  if (mode != 0 && form.ckNB->isChecked()) form.ckNB->setChecked(false);
  if (mode != 1 && form.ckSSR->isChecked()) form.ckSSR->setChecked(false);
  if (mode == 0) form.ckNB->setChecked(true);
  if (mode == 1) form.ckSSR->setChecked(true);
}

// Random valid changes for a kind-3 block, some given as text, in an order
// the window can follow: the mode first, the angle last.
std::vector<Step> RandomChanges3(std::mt19937& random, const ParameterBlock& block) {
  std::vector<Step> steps;
  const auto text = [&random](SettingInput value, std::string asText) {
    return OneIn(random, 2) ? SettingChange{"", std::move(asText), true}
                            : SettingChange{"", std::move(value), false};
  };
  const auto add = [&steps](std::string key, SettingChange change, std::function<void(TForm1&)> f) {
    change.key = std::move(key);
    steps.push_back({std::move(change), std::move(f)});
  };
  const int wasMode = static_cast<int>(SignalModeOf(block[ModeFlags]));
  int mode = wasMode;
  if (OneIn(random, 3)) {
    mode = Uniform(random, 0, 2);
    add("signal_mode", {"", std::string(kModes[mode]), false},
        [mode](TForm1& f) { ClickMode(f, mode); });
  }
  // The hidden range bar keeps its last position while narrow band or SSR
  // is shown; on a change to the standard mode the range is given.
  if (mode == 2 && (wasMode != 2 || OneIn(random, 3))) {
    const int range = Uniform(random, 0, 2);
    add("pulse_range", {"", std::string(kRanges[range]), false},
        [range](TForm1& f) { f.rztrPPM->setValue(range); });
  }
  if (OneIn(random, 3)) {
    const int n = Uniform(random, -127, 127);
    add("neutral", text(double(n), std::to_string(n)),
        [n](TForm1& f) { f.rztrNeutral->setValue(n); });
  }
  if (OneIn(random, 3)) {
    const int n = Uniform(random, 50, 600);
    add("damping", text(double(n), std::to_string(n)),
        [n](TForm1& f) { f.rztrDamping->setValue(n); });
  }
  if (OneIn(random, 3)) {
    const int p = Uniform(random, 100, 255);
    const double percent = std::round(p * 1000.0 / 255.0) / 10.0;  // as shown, one decimal
    add("pwm_power", {"", percent, false}, [p](TForm1& f) { f.rztrPWM->setValue(p); });
  }
  if (OneIn(random, 3)) {
    const int i = Uniform(random, 0, 3);
    add("sensitivity", {"", std::string(kSensitivity[i]), true},
        [i](TForm1& f) { f.rztrSensi->setValue(i); });
  }
  for (auto [key, box] :
       {std::pair{"soft_start", &TForm1::ckSoftStart}, {"inversion", &TForm1::ckInv}}) {
    if (!OneIn(random, 3)) continue;
    const bool on = OneIn(random, 2);
    add(key, text(on, on ? "on" : "off"), [on, box](TForm1& f) { (f.*box)->setChecked(on); });
  }
  if (OneIn(random, 3)) {
    const int i = Uniform(random, 0, 2);
    add("lost_signal", {"", std::string(kLost[i]), false},
        [i](TForm1& f) { f.cbbLostPPM->setCurrentIndex(i); });
  }
  const bool wasOn = block[ModeFlags] & mode_flag::OverloadBit;
  bool overload = wasOn;
  if (OneIn(random, 3)) {
    overload = OneIn(random, 2);
    add("overload_protection", text(overload, overload ? "on" : "off"),
        [overload](TForm1& f) { f.ckOLpro->setChecked(overload); });
  }
  if (overload) {
    const std::array<std::pair<const char*, LevelSpinBox * TForm1::*>, 6> levels{
        {{"level1_pwm", &TForm1::edtL1PWM},
         {"level1_time", &TForm1::edtL1Time},
         {"level2_pwm", &TForm1::edtL2PWM},
         {"level2_time", &TForm1::edtL2Time},
         {"level3_pwm", &TForm1::edtL3PWM},
         {"level3_time", &TForm1::edtL3Time}}};
    // The window's disabled edits keep what they showed last, not the
    // block's levels; once protection is switched on, all six are given.
    for (const auto& [key, edit] : levels) {
      if (wasOn && !OneIn(random, 3)) continue;
      const bool time = std::string(key).ends_with("time");
      const double value = time ? Tenths(random, 0, 10.5) : Tenths(random, 29, 100);
      add(key, text(value, std::to_string(value)),
          [value, edit](TForm1& f) { (f.*edit)->setExactValue(value); });
    }
  }
  if (OneIn(random, 3)) {
    const int n = Uniform(random, 1, 255);
    add("angle", text(double(n), std::to_string(n)), [n](TForm1& f) { f.rztrAngle->setValue(n); });
  }
  return steps;
}

std::vector<Step> RandomChanges4(std::mt19937& random) {
  std::vector<Step> steps;
  if (OneIn(random, 2)) {
    const int p = Uniform(random, 2, 255);
    steps.push_back(
        {{"pwm_power", p * 100.0 / 255.0, false}, [p](TForm1& f) { f.rztr3->setValue(p); }});
  }
  if (OneIn(random, 2)) {
    const int t = Uniform(random, 0, 255);
    steps.push_back({{"proptl", std::to_string(t / 10) + "." + std::to_string(t % 10), true},
                     [t](TForm1& f) { f.rztr2->setValue(t); }});
  }
  if (OneIn(random, 2)) {
    const bool on = OneIn(random, 2);
    steps.push_back({{"inversion", on, false}, [on](TForm1& f) { f.ck1->setChecked(on); }});
  }
  return steps;
}

std::vector<SettingChange> Changes(const std::vector<Step>& steps) {
  std::vector<SettingChange> changes;
  for (const Step& s : steps) changes.push_back(s.change);
  return changes;
}

class SetAgreement : public ::testing::Test {
 protected:
  TForm1 form;
};

TEST_F(SetAgreement, Kind3ChangesGiveTheWindowsBytes) {
  std::mt19937 random(190019);
  int changed = 0;
  for (int i = 0; i < kCasesPerKind; ++i) {
    const ParameterBlock base = RandomBlock(random);
    const std::vector<Step> steps = RandomChanges3(random, base);
    SCOPED_TRACE("case " + std::to_string(i) + " block " + Hex(base));

    ParameterBlock model{};
    const std::string why = SettingsToBlock(3, base, Changes(steps), model);
    ASSERT_EQ(why, "");

    form.BlockToEditor3(base);
    for (const Step& s : steps) s.onWindow(form);
    ParameterBlock window = base;
    form.EditorToBlock3(window);

    Kind3Values values = BlockToValues3(base);
    ASSERT_EQ(ApplySettings3(Changes(steps), values), "");
    if (values == BlockToValues3(base)) {
      EXPECT_EQ(Hex(model), Hex(base)) << "nothing changed, yet the bytes did";
    } else {
      ++changed;
      EXPECT_EQ(Hex(model), Hex(window));
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(changed, kCasesPerKind / 2);
}

TEST_F(SetAgreement, Kind4ChangesGiveTheWindowsBytes) {
  std::mt19937 random(190004);
  for (int i = 0; i < kCasesPerKind; ++i) {
    const ParameterBlock base = RandomBlock(random);
    const std::vector<Step> steps = RandomChanges4(random);
    SCOPED_TRACE("case " + std::to_string(i) + " block " + Hex(base));

    ParameterBlock model{};
    ASSERT_EQ(SettingsToBlock(4, base, Changes(steps), model), "");

    form.BlockToEditor4(base);
    for (const Step& s : steps) s.onWindow(form);
    ParameterBlock window = base;
    form.EditorToBlock4(window);

    Kind4Values values = BlockToValues4(base);
    ASSERT_EQ(ApplySettings4(Changes(steps), values), "");
    EXPECT_EQ(Hex(model), values == BlockToValues4(base) ? Hex(base) : Hex(window));
    if (HasFailure()) return;
  }
}

}  // namespace
