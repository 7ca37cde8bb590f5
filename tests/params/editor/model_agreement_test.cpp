// The plain model of the editor and the window's own mapping on its real
// controls agree: for many random blocks, showing block A and writing into
// block B gives the same bytes both ways (B is A for Open and Save, the
// servo's fresh block for Write), the controls hold the model's values, and
// the model's texts are the ones the window shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <array>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"
#include "params/editor_values.h"
#include "params/value_fields.h"

namespace {

using namespace block_offset;

constexpr int kBlocksPerKind = 2000;

template <typename T, std::size_t N>
T Pick(std::mt19937& random, const std::array<T, N>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

bool OneIn(std::mt19937& random, int n) {
  return std::uniform_int_distribution<int>(1, n)(random) == 1;
}

// Uniform bytes seldom land where the controls clamp or the range
// thresholds lie (a random damping word is above 600 almost always), so
// some fields are pulled there.
ParameterBlock RandomBlock(std::mt19937& random) {
  ParameterBlock block;
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : block) b = static_cast<std::uint8_t>(byte(random));
  if (OneIn(random, 2)) {
    constexpr std::array<std::uint16_t, 12> kPulseMax{
        0, 2878, 6431, 11637, 12280, 12281, 12862, 15000, 15006, 15007, 15312, 65535};
    WriteWord(block, PulseMax, Pick(random, kPulseMax));
  }
  if (OneIn(random, 2)) {
    std::uniform_int_distribution<int> damping(0, 700);
    WriteWord(block, Damping0, static_cast<std::uint16_t>(damping(random)));
    WriteWord(block, Damping1, static_cast<std::uint16_t>(damping(random)));
  }
  if (OneIn(random, 4)) block[Angle1] = Pick(random, std::array<std::uint8_t, 4>{0, 1, 2, 255});
  if (OneIn(random, 4)) block[Neutral] = Pick(random, std::array<std::uint8_t, 5>{0, 1, 128, 254, 255});
  if (OneIn(random, 3)) {
    constexpr std::array<std::uint8_t, 12> kLevelBytes{0, 1, 73, 74, 83, 87, 91, 95, 99, 102, 103, 255};
    for (std::size_t at = L1Pwm; at <= L3Time; ++at) block[at] = Pick(random, kLevelBytes);
  }
  return block;
}

std::string Differences(const ParameterBlock& window, const ParameterBlock& model) {
  std::ostringstream out;
  for (std::size_t at = 0; at < kParameterBlockSize; ++at)
    if (window[at] != model[at])
      out << " byte " << at << ": window " << int{window[at]} << ", model " << int{model[at]} << ";";
  return out.str();
}

std::string Hex(const ParameterBlock& block) {
  std::ostringstream out;
  out << std::hex;
  for (std::uint8_t b : block) out << (b < 16 ? "0" : "") << int{b};
  return out.str();
}

const Field& Find(const std::vector<Field>& fields, const std::string& key) {
  for (const Field& f : fields)
    if (f.key == key) return f;
  throw std::runtime_error("no field " + key);
}

std::string Label(const Field& f) { return f.name + ": " + f.text; }

// The edits show "8.5 S" where the model says "8.5 s"; the number must match.
std::string Number(const std::string& text) { return text.substr(0, text.find(' ')); }

class ModelAgreement : public ::testing::Test {
 protected:
  // What the kind-3 controls hold is the model's view of the block.
  void ExpectControlsHold(const Kind3Values& v) {
    EXPECT_EQ(form.rztrAngle->value(), v.angle);
    EXPECT_EQ(form.rztrNeutral->value(), v.neutral);
    EXPECT_EQ(form.rztrDamping->value(), v.damping);
    EXPECT_EQ(form.rztrPWM->value(), v.pwm);
    EXPECT_EQ(form.rztrSensi->value(), v.sensitivity);
    EXPECT_EQ(form.ckNB->isChecked(), v.signalMode == SignalMode::NarrowBand);
    EXPECT_EQ(form.ckSSR->isChecked(), v.signalMode == SignalMode::Ssr);
    if (v.signalMode == SignalMode::Standard) {
      EXPECT_EQ(form.rztrPPM->value(), v.ppmRange);
    }
    EXPECT_EQ(form.ckSoftStart->isChecked(), v.softStart);
    EXPECT_EQ(form.ckInv->isChecked(), v.inversion);
    EXPECT_EQ(form.cbbLostPPM->currentIndex(), static_cast<int>(v.lostSignal));
    EXPECT_EQ(form.ckOLpro->isChecked(), v.overload);
    if (v.overload) {
      const std::array<LevelSpinBox*, 6> edits{form.edtL1PWM, form.edtL1Time, form.edtL2PWM,
                                               form.edtL2Time, form.edtL3PWM, form.edtL3Time};
      for (int i = 0; i < kOverloadLevelCount; ++i) {
        EXPECT_EQ(edits[2 * i]->exactValue(), v.levels[i].pwmPercent) << "level " << i + 1;
        EXPECT_EQ(edits[2 * i + 1]->exactValue(), v.levels[i].seconds) << "level " << i + 1;
      }
    }
  }

  void ExpectWindowShows(const std::vector<Field>& fields, bool overload) {
    EXPECT_EQ(form.lbl2->text().toStdString(), Label(Find(fields, "angle")));
    EXPECT_EQ(form.lbl6->text().toStdString(), Label(Find(fields, "neutral")));
    EXPECT_EQ(form.lbl4->text().toStdString(), Label(Find(fields, "damping")));
    EXPECT_EQ(form.lbl3->text().toStdString(), Label(Find(fields, "pwm_power")));
    EXPECT_EQ(form.lbl5->text().toStdString(), Label(Find(fields, "sensitivity")));
    EXPECT_EQ(form.lbl1->text().toStdString(), Label(Find(fields, "pulse_range")));
    EXPECT_EQ(form.cbbLostPPM->currentText().toStdString(), Find(fields, "lost_signal").text);
    if (!overload) return;  // the disabled edits still show the last levels
    const std::array<std::pair<LevelSpinBox*, const char*>, 6> edits{{
        {form.edtL1PWM, "level1_pwm"}, {form.edtL1Time, "level1_time"},
        {form.edtL2PWM, "level2_pwm"}, {form.edtL2Time, "level2_time"},
        {form.edtL3PWM, "level3_pwm"}, {form.edtL3Time, "level3_time"}}};
    for (const auto& [edit, key] : edits)
      EXPECT_EQ(Number(edit->text().toStdString()), Number(Find(fields, key).text)) << key;
  }

  TForm1 form;  // one editor for all blocks, so that every change of state is crossed
};

TEST_F(ModelAgreement, Kind3ShowAndWriteGiveTheSameBytes) {
  std::mt19937 random(20240613);
  for (int i = 0; i < kBlocksPerKind; ++i) {
    const ParameterBlock shown = RandomBlock(random);
    // Every third block is written into itself, as Open and Save do.
    const ParameterBlock start = i % 3 == 0 ? shown : RandomBlock(random);
    SCOPED_TRACE("block " + std::to_string(i) + " shown " + Hex(shown) + " start " + Hex(start));

    form.BlockToEditor3(shown);
    ParameterBlock window = start;
    form.EditorToBlock3(window);

    const Kind3Values values = BlockToValues3(shown);
    ParameterBlock model = start;
    ValuesToBlock3(values, model);

    ASSERT_EQ(window, model) << Differences(window, model);
    ExpectControlsHold(values);
    ExpectWindowShows(DescribeKind3(values), values.overload);
    if (HasFailure()) return;
  }
}

TEST_F(ModelAgreement, Kind4ShowAndWriteGiveTheSameBytes) {
  // The kind-4 labels show a value only after their bars first change.
  form.rztr3->setValue(form.rztr3->value() + 1);
  form.rztr2->setValue(form.rztr2->value() + 1);
  std::mt19937 random(4040);
  for (int i = 0; i < kBlocksPerKind; ++i) {
    ParameterBlock shown = RandomBlock(random);
    if (OneIn(random, 4)) shown[Pwm0] = Pick(random, std::array<std::uint8_t, 4>{0, 1, 2, 255});
    const ParameterBlock start = i % 3 == 0 ? shown : RandomBlock(random);
    SCOPED_TRACE("block " + std::to_string(i) + " shown " + Hex(shown) + " start " + Hex(start));

    form.BlockToEditor4(shown);
    ParameterBlock window = start;
    form.EditorToBlock4(window);

    const Kind4Values values = BlockToValues4(shown);
    ParameterBlock model = start;
    ValuesToBlock4(values, model);

    ASSERT_EQ(window, model) << Differences(window, model);
    EXPECT_EQ(form.rztr3->value(), values.pwm);
    EXPECT_EQ(form.rztr2->value(), values.proPtl);
    EXPECT_EQ(form.ck1->isChecked(), values.inversion);
    const std::vector<Field> fields = DescribeKind4(values);
    EXPECT_EQ(form.lbl13->text().toStdString(), Label(Find(fields, "pwm_power")));
    EXPECT_EQ(form.lbl12->text().toStdString(), Label(Find(fields, "proptl")));
    if (HasFailure()) return;
  }
}

// Every level byte, as the edits show it, reads the same in the model.
TEST_F(ModelAgreement, LevelTextsForEveryByte) {
  for (int b = 0; b <= 255; ++b) {
    ParameterBlock block{};
    block[ModeFlags] = mode_flag::OverloadBit;
    block[L1Pwm] = static_cast<std::uint8_t>(b);
    block[L1Time] = static_cast<std::uint8_t>(b);
    const Kind3Values values = BlockToValues3(block);
    const std::vector<Field> fields = DescribeKind3(values);
    EXPECT_EQ(Number(form.edtL1PWM->textFromValue(values.levels[0].pwmPercent).toStdString()),
              Number(Find(fields, "level1_pwm").text))
        << "byte " << b;
    EXPECT_EQ(Number(form.edtL1Time->textFromValue(values.levels[0].seconds).toStdString()),
              Number(Find(fields, "level1_time").text))
        << "byte " << b;
  }
}

}  // namespace
