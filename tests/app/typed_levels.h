#pragma once

// A value typed into each level edit and the byte it must reach the block
// as, whatever then reads the editor (Save, Write) without an Enter first.

#include <cstddef>
#include <cstdint>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"
#include "params/level_conversions.h"
#include "params/parameter_block.h"

struct TypedLevel {
  const char* name;
  LevelSpinBox* TForm1::*edit;
  std::size_t offset;
  const char* typed;
  std::uint8_t byte;
};

inline const TypedLevel kTypedLevels[] = {
    {"level 1 PWM, 34.9 over 100 %", &TForm1::edtL1PWM, block_offset::L1Pwm, "34.9", 0x59},
    {"level 1 time", &TForm1::edtL1Time, block_offset::L1Time, "2,5", timeByte(2.5)},
    {"level 2 PWM", &TForm1::edtL2PWM, block_offset::L2Pwm, "45,5", pwmByte(45.5)},
    {"level 2 time", &TForm1::edtL2Time, block_offset::L2Time, "7.1", timeByte(7.1)},
    {"level 3 PWM", &TForm1::edtL3PWM, block_offset::L3Pwm, "88.8", pwmByte(88.8)},
    {"level 3 time", &TForm1::edtL3Time, block_offset::L3Time, "0,3", timeByte(0.3)},
};
