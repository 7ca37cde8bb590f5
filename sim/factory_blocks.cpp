#include "sim/factory_blocks.h"

#include <stdexcept>
#include <string>

namespace {

namespace off = block_offset;

void CheckKind(int kind) {
  if (!IsSimServoKind(kind)) {
    throw std::invalid_argument("simulated servo kind must be 2, 3 or 4, not " +
                                std::to_string(kind));
  }
}

// What all kinds share: standard signal mode over 500 to 2500 us, centred
// neutral, and recognisable filler in the bytes nobody interprets.
ParameterBlock CommonBlock() {
  ParameterBlock b{};
  WriteWord(b, off::PulseMax, 0x3BD0);
  WriteWord(b, off::PulseMin, 0x0BF6);
  b[off::Angle1] = 120;
  b[off::Angle2] = 120;
  b[off::Neutral] = 128;
  b[7] = 0x03;
  // Words of the four parameter sets (not interpreted).
  WriteWord(b, 8, 0x0190);
  WriteWord(b, 25, 0x0191);
  WriteWord(b, 27, 0x0192);
  WriteWord(b, 29, 0x0193);
  for (const ParameterSetOffsets& set : kParameterSets) WriteWord(b, set.damping, 200);
  b[off::Sensitivity] = 0x20;
  b[13] = 0x05;
  b[14] = 0x0A;
  b[off::Pwm0] = 230;
  b[off::Pwm1] = 230;
  b[off::Pwm2] = 230;
  b[off::Pwm3] = 210;
  b[16] = 0x33;
  // Bytes of the four parameter sets, then filler up to ModeFlags.
  b[20] = 0x11;
  b[21] = 0x12;
  b[22] = 0x13;
  b[23] = 0x14;
  b[24] = 0x01;
  for (std::size_t i = 31; i < off::ModeFlags; ++i) b[i] = static_cast<std::uint8_t>(0x60 + i);
  b[off::SetSelect] = 0x01;  // bit 6 clear: the editor shows set 0
  b[45] = 0x5A;
  b[46] = 0xA5;
  b[47] = 0x3C;
  b[51] = 0x07;
  b[52] = 0x21;
  for (std::size_t i = 59; i < off::NameField; ++i) b[i] = static_cast<std::uint8_t>(0x10 * (i - 58));
  for (std::size_t i = off::NameField + off::NameFieldLength; i < kParameterBlockSize; ++i) {
    b[i] = static_cast<std::uint8_t>(0x80 + i);
  }
  return b;
}

void PutIdentity(ParameterBlock& b, const char (&name)[off::NameFieldLength + 1], std::uint8_t year,
                 std::uint8_t month, std::uint8_t day) {
  for (std::size_t i = 0; i < off::NameFieldLength; ++i) {
    b[off::NameField + i] = static_cast<std::uint8_t>(name[i]);
  }
  b[off::ProdYear] = year;
  b[off::ProdMonth] = month;
  b[off::ProdDay] = day;
}

}  // namespace

bool IsSimServoKind(int kind) { return kind >= kSimMinKind && kind <= kSimMaxKind; }

ParameterBlock SimFactoryBlock(int kind) {
  CheckKind(kind);
  ParameterBlock b = CommonBlock();
  switch (kind) {
    case 2:
      b[off::ModeFlags] = mode_flag::LostPpmBit6;
      PutIdentity(b, "SIM*K2\0\0", 19, 12, 1);
      break;
    case 3:
      // Overload protection on: 80 % after 5.0 s, 60 % after 10.0 s,
      // 40 % after 10.4 s; keep position when the signal is lost.
      b[off::ModeFlags] = mode_flag::OverloadBit | mode_flag::LostPpmBit6;
      b[off::L1Pwm] = 204;
      b[off::L1Time] = 49;
      b[off::L2Pwm] = 153;
      b[off::L2Time] = 98;
      b[off::L3Pwm] = 102;
      b[off::L3Time] = 102;
      PutIdentity(b, "SIM*K3\0\0", 21, 1, 9);
      break;
    default:  // 4
      b[off::ModeFlags] = 0x00;
      b[off::Pwm0] = 200;
      b[off::ProPtl] = 60;  // 6.0 s
      b[off::L1Pwm] = 204;
      b[off::L2Pwm] = 153;
      b[off::L2Time] = 98;
      b[off::L3Pwm] = 102;
      b[off::L3Time] = 102;
      PutIdentity(b, "SIM*K4\0\0", 22, 6, 15);
      break;
  }
  return b;
}

std::array<std::uint8_t, 3> SimDefaultFirmwareVersion(int kind) {
  CheckKind(kind);
  switch (kind) {
    case 2:
      return {0x01, 0x01, 0x10};
    case 3:
      return {0x02, 0x01, 0x1F};
    default:
      return {0x03, 0x01, 0x05};
  }
}
