// Carries a parameter block to and from the editor controls. Writing always
// changes a complete block in place: only the fields the editor owns change,
// every other byte goes back to the servo as it came.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "params/editor/kind3_editor.h"
#include "params/editor/kind4_editor.h"
#include "params/editor/level_spin_box.h"
#include "params/editor_texts.h"
#include "params/field_codecs.h"
#include "params/level_conversions.h"

namespace {

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetFlag(std::uint8_t& flags, std::uint8_t mask, bool on) {
  flags = on ? (flags | mask) : (flags & ~mask);
}

}  // namespace

// The order matters: the mode boxes rescale the angle when they change, so
// the angle is set after them and the shown angle is the block's own.
void Kind3Editor::BlockToEditor3(const ParameterBlock& block) {
  using namespace block_offset;
  const std::uint8_t flags = block[ModeFlags];

  ckSoftStart->setChecked(flags & mode_flag::SoftStartBit);

  switch (SignalModeOf(flags)) {
    case SignalMode::NarrowBand:
      ckSSR->setChecked(false);
      ckNB->setChecked(true);
      rztrPPM->setVisible(false);
      lbl1->setText(FromView(kNarrowBandRangeText));
      break;
    case SignalMode::Ssr:
      ckNB->setChecked(false);
      ckSSR->setChecked(true);
      rztrPPM->setVisible(false);
      lbl1->setText(FromView(kSsrRangeText));
      break;
    case SignalMode::Standard:
      ckSSR->setChecked(false);
      ckNB->setChecked(false);
      rztrPPM->setVisible(false);
      rztrPPM->setValue(PpmRangeIndex(ReadWord(block, PulseMax)));
      break;
  }

  ckInv->setChecked(flags & mode_flag::InversionBit);

  if (flags & mode_flag::OverloadBit) {
    ckOLpro->setChecked(true);
    SetLevelEditsEnabled(true);
    edtL1PWM->setExactValue(percent(block[L1Pwm]));
    edtL1Time->setExactValue(seconds(block[L1Time]));
    edtL2PWM->setExactValue(percent(block[L2Pwm]));
    edtL2Time->setExactValue(seconds(block[L2Time]));
    edtL3PWM->setExactValue(percent(block[L3Pwm]));
    edtL3Time->setExactValue(seconds(block[L3Time]));
  } else {
    ckOLpro->setChecked(false);
    SetLevelEditsEnabled(false);
  }

  cbbLostPPM->setCurrentIndex(LostPpmIndex(flags));

  rztrAngle->setValue(block[Angle1]);
  rztrNeutral->setValue(NeutralOffset(block[Neutral]));
  rztrSensi->setValue(SensitivityIndex(block[Sensitivity]));

  const ParameterSetOffsets shown = kParameterSets[ShownParameterSet(block)];
  rztrPWM->setValue(block[shown.pwm]);
  rztrDamping->setValue(ReadWord(block, shown.damping));
}

void Kind3Editor::EditorToBlock3(ParameterBlock& block) const {
  using namespace block_offset;
  // A level typed without Enter is still what the user sees: take it as
  // Enter would before reading, whatever took the click that got us here.
  for (LevelSpinBox* edit : {edtL1PWM, edtL1Time, edtL2PWM, edtL2Time, edtL3PWM, edtL3Time})
    edit->commitText();
  std::uint8_t flags = block[ModeFlags];

  SetFlag(flags, mode_flag::SoftStartBit, ckSoftStart->isChecked());

  SignalMode mode = SignalMode::Standard;
  if (ckNB->isChecked())
    mode = SignalMode::NarrowBand;
  else if (ckSSR->isChecked())
    mode = SignalMode::Ssr;
  SetFlag(flags, mode_flag::NarrowBandBit, mode == SignalMode::NarrowBand);
  SetFlag(flags, mode_flag::SsrBit, mode == SignalMode::Ssr);
  const PulseLimits limits = PulseLimitsFor(mode, rztrPPM->value());
  WriteWord(block, PulseMax, limits.max);
  WriteWord(block, PulseMin, limits.min);
  block[Angle1] = static_cast<std::uint8_t>(rztrAngle->value());
  block[Angle2] = static_cast<std::uint8_t>(rztrAngle->value());

  flags = WithInversion(flags, ckInv->isChecked());

  if (ckOLpro->isChecked()) {
    flags |= mode_flag::OverloadBit;
    block[L1Pwm] = pwmByte(edtL1PWM->exactValue());
    block[L1Time] = timeByte(edtL1Time->exactValue());
    block[L2Pwm] = pwmByte(edtL2PWM->exactValue());
    block[L2Time] = timeByte(edtL2Time->exactValue());
    block[L3Pwm] = pwmByte(edtL3PWM->exactValue());
    block[L3Time] = timeByte(edtL3Time->exactValue());
  } else {
    flags &= static_cast<std::uint8_t>(~mode_flag::OverloadBit);
  }

  flags = WithLostPpm(flags, cbbLostPPM->currentIndex());
  block[ModeFlags] = flags;

  block[Neutral] = NeutralByte(rztrNeutral->value());
  block[Sensitivity] = SensitivityByte(rztrSensi->value());

  // One power for sets 0 to 2 and 20 less for set 3; one damping for all.
  const int power = rztrPWM->value();
  for (std::size_t set = 0; set < kParameterSetCount; ++set) {
    const int setPower = set == 3 ? power - 20 : power;
    block[kParameterSets[set].pwm] = static_cast<std::uint8_t>(setPower & 0xFF);
    WriteWord(block, kParameterSets[set].damping, static_cast<std::uint16_t>(rztrDamping->value()));
  }
}

void Kind4Editor::BlockToEditor4(const ParameterBlock& block) {
  ck1->setChecked(block[block_offset::ModeFlags] & mode_flag::InversionBit);
  rztr3->setValue(block[block_offset::Pwm0]);
  rztr2->setValue(block[block_offset::ProPtl]);
}

void Kind4Editor::EditorToBlock4(ParameterBlock& block) const {
  block[block_offset::ModeFlags] = WithInversion(block[block_offset::ModeFlags], ck1->isChecked());
  block[block_offset::Pwm0] = static_cast<std::uint8_t>(rztr3->value() & 0xFF);
  block[block_offset::ProPtl] = static_cast<std::uint8_t>(rztr2->value() & 0xFF);
}
