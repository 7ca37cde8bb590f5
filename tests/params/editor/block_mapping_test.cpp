// A block shown in the editor and written back changes only the fields the
// editor owns; everything else travels untouched, and a second round trip
// changes nothing at all.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <functional>
#include <random>
#include <set>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"
#include "params/level_conversions.h"
#include "params/parameter_block.h"

namespace {

using namespace block_offset;

ParameterBlock RandomBlock(std::mt19937& random) {
  // Every byte of the block gets an independent uniform value from 0 to 255, so the fields the
  // editor does not own hold arbitrary contents.
  ParameterBlock block;
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : block) b = static_cast<std::uint8_t>(byte(random));
  return block;
}

ParameterBlock RoundTrip3(TForm1& form, const ParameterBlock& block) {
  form.BlockToEditor3(block);
  // written starts as a copy of block, so a byte that EditorToBlock3 does not touch keeps its
  // input value. That makes unowned bytes checkable.
  ParameterBlock written = block;
  form.EditorToBlock3(written);
  return written;
}

ParameterBlock RoundTrip4(TForm1& form, const ParameterBlock& block) {
  form.BlockToEditor4(block);
  ParameterBlock written = block;
  form.EditorToBlock4(written);
  return written;
}

TEST(BlockMapping, Kind3ChangesOnlyItsFieldsAndIsStable) {
  // owned lists the offsets the kind-3 editor may rewrite. The six level bytes are rewritten only
  // when the block's overload bit is set.
  const std::set<std::size_t> owned = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 15, 17,
                                       18, 19, 37, 39, 40, 41, 42, 43, 44};
  const std::set<std::size_t> levels = {53, 54, 55, 56, 57, 58};
  TForm1 form;  // one editor for all blocks, so every mode change is crossed
  // A fixed seed makes any failing block reproducible by its index.
  std::mt19937 random(20261213);
  for (int i = 0; i < 400; ++i) {
    const ParameterBlock block = RandomBlock(random);
    const ParameterBlock written = RoundTrip3(form, block);
    const bool overload = block[ModeFlags] & mode_flag::OverloadBit;
    for (std::size_t at = 0; at < kParameterBlockSize; ++at) {
      if (owned.count(at) || (overload && levels.count(at))) continue;
      ASSERT_EQ(written[at], block[at]) << "block " << i << " byte " << at;
    }
    // Feeding the written block through again must change nothing, so the mapping reaches a fixed
    // point after one pass.
    ASSERT_EQ(RoundTrip3(form, written), written) << "block " << i;
  }
}

TEST(BlockMapping, Kind4ChangesOnlyInversionPowerAndProPtl) {
  TForm1 form;
  std::mt19937 random(4);
  for (int i = 0; i < 400; ++i) {
    const ParameterBlock block = RandomBlock(random);
    const ParameterBlock written = RoundTrip4(form, block);
    for (std::size_t at = 0; at < kParameterBlockSize; ++at) {
      if (at == Pwm0 || at == ProPtl) continue;
      // Kind 4 may change only Pwm0, ProPtl and the low two ModeFlags bits, so the mask 0xFC hides
      // those two bits from the equality check.
      const std::uint8_t mask = at == ModeFlags ? 0xFC : 0xFF;
      ASSERT_EQ(written[at] & mask, block[at] & mask) << "block " << i << " byte " << at;
    }
    // Inversion travels as bit 0 XOR bit 1.
    ASSERT_EQ((written[ModeFlags] ^ (written[ModeFlags] >> 1)) & 1,
              (block[ModeFlags] ^ (block[ModeFlags] >> 1)) & 1);
    ASSERT_EQ(RoundTrip4(form, written), written) << "block " << i;
  }
}

// One kind-3 scenario: prepare changes the baseline block, and check inspects the editor and the
// written block afterwards.
struct Kind3Case {
  const char* name;
  std::function<void(ParameterBlock&)> prepare;
  std::function<void(const TForm1&, const ParameterBlock& written)> check;
};

TEST(BlockMapping, Kind3Cases) {
  const Kind3Case cases[] = {
      {"both mode bits: narrow band wins and SSR is cleared",
       [](ParameterBlock& b) { b[ModeFlags] = mode_flag::NarrowBandBit | mode_flag::SsrBit; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_TRUE(f.ckNB->isChecked());
         EXPECT_FALSE(f.ckSSR->isChecked());
         EXPECT_FALSE(f.ckSSR->isEnabled());
         EXPECT_EQ(f.lbl1->text(), "PPM Range: 450~1050 us");
         EXPECT_EQ(w[ModeFlags] & (mode_flag::NarrowBandBit | mode_flag::SsrBit),
                   mode_flag::NarrowBandBit);
         // When both mode bits are set, the editor shows narrow band only and writes back narrow
         // band's fixed PulseMax and PulseMin, whatever the input pulses were.
         EXPECT_EQ(ReadWord(w, PulseMax), 0x191F);
         EXPECT_EQ(ReadWord(w, PulseMin), 0x0AC4);
       }},
      {"SSR mode writes its pulse pair",
       [](ParameterBlock& b) { b[ModeFlags] = mode_flag::SsrBit; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_TRUE(f.ckSSR->isChecked());
         EXPECT_FALSE(f.ckNB->isEnabled());
         EXPECT_EQ(ReadWord(w, PulseMax), 0x0B3E);
         EXPECT_EQ(ReadWord(w, PulseMin), 0x031C);
       }},
      {"PulseMax 15000 is range 1 and gets range 1's pair",
       [](ParameterBlock& b) { WriteWord(b, PulseMax, 15000); WriteWord(b, PulseMin, 1234); },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrPPM->value(), 1);
         EXPECT_EQ(ReadWord(w, PulseMax), 0x323E);
         EXPECT_EQ(ReadWord(w, PulseMin), 0x1588);
       }},
      {"PulseMax 0 is range 2", [](ParameterBlock& b) { WriteWord(b, PulseMax, 0); },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrPPM->value(), 2);
         EXPECT_EQ(ReadWord(w, PulseMax), 0x2D75);
       }},
      {"sensitivity 0x00 shows Ultra High and goes back as 0x10",
       [](ParameterBlock& b) { b[Sensitivity] = 0x00; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.lbl5->text(), "Sensitivity: Ultra High");
         // The sensitivity cases map 0x00 to index 0 (written 0x10), 0x25 to index 1 (written
         // 0x20), and 0x90 to the top index 3 (written 0x40). The low nibble never survives.
         EXPECT_EQ(w[Sensitivity], 0x10);
       }},
      {"sensitivity 0x25 shows index 1 and loses its low nibble",
       [](ParameterBlock& b) { b[Sensitivity] = 0x25; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrSensi->value(), 1);
         EXPECT_EQ(w[Sensitivity], 0x20);
       }},
      {"sensitivity 0x90 shows the maximum",
       [](ParameterBlock& b) { b[Sensitivity] = 0x90; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrSensi->value(), 3);
         EXPECT_EQ(w[Sensitivity], 0x40);
       }},
      {"angle 0 shows 1 and goes back as 1 in both angle bytes",
       [](ParameterBlock& b) { b[Angle1] = 0; b[Angle2] = 77; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrAngle->value(), 1);
         EXPECT_EQ(w[Angle1], 1);
         // Angle 0 is below the bar's minimum of 1, so 1 is shown and written. Angle2 takes the
         // same value even though it was 77.
         EXPECT_EQ(w[Angle2], 1);
       }},
      {"neutral 0 shows -127 and goes back as 1",
       [](ParameterBlock& b) { b[Neutral] = 0; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrNeutral->value(), -127);
         EXPECT_EQ(w[Neutral], 1);
       }},
      {"lost-PPM bit 5 alone reads as Release and is cleared",
       [](ParameterBlock& b) { b[ModeFlags] = mode_flag::LostPpmBit5; },
       [](const TForm1& f, const ParameterBlock& w) {
         // Bit 5 alone is not a value the list shows, so it reads as index 0 and the lost-PPM bits
         // are written as 0.
         EXPECT_EQ(f.cbbLostPPM->currentIndex(), 0);
         EXPECT_EQ(w[ModeFlags] & mode_flag::LostPpmBits, 0);
       }},
      {"lost-PPM both bits is Go Neutral Position",
       [](ParameterBlock& b) { b[ModeFlags] = mode_flag::LostPpmBits; },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.cbbLostPPM->currentText(), "Go Neutral Position");
         EXPECT_EQ(w[ModeFlags] & mode_flag::LostPpmBits, mode_flag::LostPpmBits);
       }},
      {"overload off keeps the level bytes whatever the edits show",
       [](ParameterBlock& b) {
         b[ModeFlags] = 0;
         for (std::size_t at = L1Pwm; at <= L3Time; ++at) b[at] = static_cast<std::uint8_t>(at * 3);
       },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_FALSE(f.edtL1PWM->isEnabled());
         // With overload off the level edits are disabled, and EditorToBlock3 leaves L1Pwm to
         // L3Time as they were.
         for (std::size_t at = L1Pwm; at <= L3Time; ++at) EXPECT_EQ(w[at], at * 3);
       }},
      {"overload on shows the levels and brings them back",
       [](ParameterBlock& b) {
         b[ModeFlags] = mode_flag::OverloadBit;
         b[L1Pwm] = 153; b[L1Time] = 83; b[L2Pwm] = 74; b[L2Time] = 102;
         b[L3Pwm] = 255; b[L3Time] = 0;
       },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_TRUE(f.edtL3Time->isEnabled());
         EXPECT_EQ(f.edtL1PWM->text(), "60.0 %");
         EXPECT_EQ(f.edtL1Time->exactValue(), 83 * 0.102);
         EXPECT_EQ(w[L1Pwm], 153);
         EXPECT_EQ(w[L1Time], 82);  // 8.466 s is written one lower
         EXPECT_EQ(w[L2Pwm], 74);
         EXPECT_EQ(w[L2Time], 102);
         EXPECT_EQ(w[L3Pwm], 255);
         EXPECT_EQ(w[L3Time], 0);
         EXPECT_TRUE(w[ModeFlags] & mode_flag::OverloadBit);
       }},
      {"set 0 power below the bar's range goes back as its minimum",
       [](ParameterBlock& b) { b[SetSelect] = 0; b[Pwm0] = 90; WriteWord(b, Damping0, 321); },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrPWM->value(), 100);
         // Pwm0 of 90 clamps to the bar's minimum of 100, which goes into sets 0 to 2 while Pwm3
         // gets 80, 20 lower. Damping goes into all four sets unchanged.
         for (std::size_t at : {Pwm0, Pwm1, Pwm2}) EXPECT_EQ(w[at], 100);
         EXPECT_EQ(w[Pwm3], 80);
         for (std::size_t at : {Damping0, Damping1, Damping2, Damping3})
           EXPECT_EQ(ReadWord(w, at), 321);
       }},
      {"SetSelect shows set 1 and writes it into all sets",
       [](ParameterBlock& b) {
         b[SetSelect] = 0x40 | 0x05; b[Pwm0] = 120; b[Pwm1] = 200;
         WriteWord(b, Damping0, 100); WriteWord(b, Damping1, 555);
       },
       [](const TForm1& f, const ParameterBlock& w) {
         EXPECT_EQ(f.rztrPWM->value(), 200);
         EXPECT_EQ(f.rztrDamping->value(), 555);
         // Set 1's power of 200 is copied into sets 0 to 2 and Pwm3 is again 20 lower at 180.
         // SetSelect itself is written back unchanged.
         for (std::size_t at : {Pwm0, Pwm1, Pwm2}) EXPECT_EQ(w[at], 200);
         EXPECT_EQ(w[Pwm3], 180);
         EXPECT_EQ(ReadWord(w, Damping3), 555);
         EXPECT_EQ(w[SetSelect], 0x45);
       }},
  };
  // Every case starts from a fresh editor and the same baseline block, so no case inherits an
  // earlier case's mode, set or edits.
  for (const Kind3Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 form;
    ParameterBlock block{};
    WriteWord(block, PulseMax, 15312);
    block[Angle1] = 90;
    block[Neutral] = 128;
    block[Sensitivity] = 0x20;
    block[Pwm0] = 200;
    WriteWord(block, Damping0, 200);
    c.prepare(block);
    c.check(form, RoundTrip3(form, block));
  }
}

TEST(BlockMapping, InversionRule) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    bool checked;
    std::uint8_t written;
  };
  // The box shows bit 1. Changing the box sets bit 1 to match and flips bit 0, so bit 0 XOR bit 1
  // is preserved: 0x00 checked gives 0x03, and 0x01 checked gives 0x02.
  const Case cases[] = {
      {"checking sets bit 1 and flips bit 0", 0x00, true, 0x03},
      {"checking with bit 0 set", 0x01, true, 0x02},
      {"unchecking clears bit 1 and flips bit 0", 0x02, false, 0x01},
      {"unchanged box keeps both bits", 0x03, true, 0x03},
  };
  TForm1 form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterBlock block{};
    block[ModeFlags] = c.flags;
    form.BlockToEditor4(block);
    form.ck1->setChecked(c.checked);
    form.EditorToBlock4(block);
    EXPECT_EQ(block[ModeFlags], c.written);

    block[ModeFlags] = c.flags;
    form.BlockToEditor3(block);
    form.ckInv->setChecked(c.checked);
    form.EditorToBlock3(block);
    // In kind 3 only the low two ModeFlags bits are compared, because the other bits belong to
    // other fields.
    EXPECT_EQ(block[ModeFlags] & 0x03, c.written);
  }
}

TEST(BlockMapping, ShownAngleIsTheBlocksOwnAfterAModeChange) {
  TForm1 form;
  // One editor passes through SSR, narrow band and neither, in both orders. The shown angle must
  // be the block's value, not one rescaled by the mode boxes' handlers, and the box of the other
  // mode is disabled while one is set.
  const std::uint8_t modes[] = {mode_flag::SsrBit, mode_flag::NarrowBandBit, 0,
                                mode_flag::NarrowBandBit, mode_flag::SsrBit, 0};
  std::uint8_t angle = 100;
  for (std::uint8_t mode : modes) {
    ParameterBlock block{};
    block[ModeFlags] = mode;
    block[Angle1] = angle;
    form.BlockToEditor3(block);
    EXPECT_EQ(form.rztrAngle->value(), angle) << int(mode);
    EXPECT_EQ(form.ckNB->isEnabled(), mode != mode_flag::SsrBit);
    EXPECT_EQ(form.ckSSR->isEnabled(), mode != mode_flag::NarrowBandBit);
    // Adding 37 each step gives every block a different angle, so a leftover value from the
    // previous block would be caught.
    angle = static_cast<std::uint8_t>(angle + 37);
  }
}

// What a level edit shows is what is written, even when the user never
// pressed Enter and nothing took the focus from the edit.
TEST(BlockMapping, TypedLevelsAreCommittedBeforeTheBlockIsWritten) {
  struct Case {
    const char* name;
    LevelSpinBox* TForm1::*edit;
    std::size_t offset;
    const char* typed;
    const char* shown;
    std::uint8_t byte;
  };
  // 0x59 is 89 and 89/255 shows as 34.9 %. Typing 150 beyond the bound is held to 100.0 %, which
  // is 0xFF. Text that is no number keeps L3Time's starting 10.5.
  const Case cases[] = {
      {"34.9 over 100 %", &TForm1::edtL1PWM, L1Pwm, "34.9", "34.9 %", 0x59},
      {"decimal comma", &TForm1::edtL1Time, L1Time, "2,5", "2.5 S", timeByte(2.5)},
      {"comma in a percent", &TForm1::edtL2PWM, L2Pwm, "45,5 %", "45.5 %", pwmByte(45.5)},
      {"point", &TForm1::edtL2Time, L2Time, "7.1", "7.1 S", timeByte(7.1)},
      {"beyond the bound is held to it", &TForm1::edtL3PWM, L3Pwm, "150", "100.0 %", 0xFF},
      {"no number keeps the last value", &TForm1::edtL3Time, L3Time, "1e1", "10.5 S",
       timeByte(10.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 form;
    form.show();
    // Overload must be on, because the level edits are disabled otherwise. L1PWM is set to 100 so
    // that the first case's typed value has to replace a different value.
    form.ckOLpro->setChecked(true);
    form.edtL1PWM->setExactValue(100);
    LevelSpinBox* edit = form.*c.edit;
    edit->setFocus();
    edit->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    ParameterBlock block{};
    // No Enter is pressed and the focus never leaves, so the byte is right only if EditorToBlock3
    // commits the typed text itself.
    form.EditorToBlock3(block);
    EXPECT_EQ(block[c.offset], c.byte);
    EXPECT_EQ(edit->text(), c.shown);
  }
}

TEST(BlockMapping, Kind4ShowsAndWritesItsThreeFields) {
  TForm1 form;
  ParameterBlock block{};
  block[ModeFlags] = mode_flag::InversionBit;
  block[Pwm0] = 2;
  block[ProPtl] = 255;
  block[Pwm1] = 99;
  form.BlockToEditor4(block);
  EXPECT_TRUE(form.ck1->isChecked());
  // Pwm0 of 2 shows 2/255 as 0.8 %, and ProPtl of 255 shows in tenths of a second as 25.5 s.
  EXPECT_EQ(form.lbl13->text(), "PWM Power: 0.8 %");
  EXPECT_EQ(form.lbl12->text(), "ProPTL: 25.5 s");
  form.rztr3->setValue(128);
  form.EditorToBlock4(block);
  EXPECT_EQ(block[Pwm0], 128);
  // Kind 4 writes only Pwm0, so Pwm1 keeps 99, while kind 3 copies the shown power into the other
  // sets.
  EXPECT_EQ(block[Pwm1], 99);
  EXPECT_EQ(block[ProPtl], 255);
}

}  // namespace
