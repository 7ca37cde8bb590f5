#pragma once

// Layout of the servo's 95-byte parameter image and byte-level access to it.
// Bytes not named here travel with the block untouched.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kParameterBlockSize = 95;
using ParameterBlock = std::array<std::uint8_t, kParameterBlockSize>;

namespace block_offset {
// Two-byte fields are big-endian (high byte at the lower offset).
inline constexpr std::size_t PulseMax = 0;   // word, unit 8/49 us
inline constexpr std::size_t PulseMin = 2;   // word, unit 8/49 us
inline constexpr std::size_t Angle1 = 4;
inline constexpr std::size_t Angle2 = 5;     // written as Angle1, never read
inline constexpr std::size_t Neutral = 6;    // offset + 128
inline constexpr std::size_t Damping0 = 10;  // word
inline constexpr std::size_t Sensitivity = 12;
inline constexpr std::size_t Pwm3 = 15;
inline constexpr std::size_t Pwm2 = 17;
inline constexpr std::size_t Pwm0 = 18;
inline constexpr std::size_t Pwm1 = 19;
inline constexpr std::size_t ModeFlags = 37;
inline constexpr std::size_t SetSelect = 38;
inline constexpr std::size_t Damping1 = 39;  // word
inline constexpr std::size_t Damping2 = 41;  // word
inline constexpr std::size_t Damping3 = 43;  // word
inline constexpr std::size_t ProdDay = 48;
inline constexpr std::size_t ProdMonth = 49;
inline constexpr std::size_t ProdYear = 50;  // year - 2000
inline constexpr std::size_t L1Pwm = 53;
inline constexpr std::size_t L1Time = 54;
inline constexpr std::size_t ProPtl = 54;    // kind-4 servos use L1Time's byte
inline constexpr std::size_t L2Pwm = 55;
inline constexpr std::size_t L2Time = 56;
inline constexpr std::size_t L3Pwm = 57;
inline constexpr std::size_t L3Time = 58;
inline constexpr std::size_t NameField = 64;
inline constexpr std::size_t NameFieldLength = 8;
}  // namespace block_offset

// Bits of the ModeFlags byte.
namespace mode_flag {
// Toggled together with InversionBit so that bit 0 XOR bit 1 stays as the
// servo had it.
inline constexpr std::uint8_t PolarityBit = 0x01;
inline constexpr std::uint8_t InversionBit = 0x02;
inline constexpr std::uint8_t SsrBit = 0x04;
inline constexpr std::uint8_t NarrowBandBit = 0x08;
inline constexpr std::uint8_t SoftStartBit = 0x10;
inline constexpr std::uint8_t LostPpmBit5 = 0x20;
inline constexpr std::uint8_t LostPpmBit6 = 0x40;
inline constexpr std::uint8_t LostPpmBits = LostPpmBit5 | LostPpmBit6;
inline constexpr std::uint8_t OverloadBit = 0x80;
}  // namespace mode_flag

// Bit of the SetSelect byte that makes the editor show parameter set 1.
inline constexpr std::uint8_t kSetSelectShowSet1 = 0x40;

// Offset must leave room for both bytes (offset + 1 < kParameterBlockSize).
std::uint16_t ReadWord(const ParameterBlock& block, std::size_t offset);
void WriteWord(ParameterBlock& block, std::size_t offset, std::uint16_t value);

// The four parameter sets are scattered over the block; the editor uses only
// their damping word and PWM byte.
struct ParameterSetOffsets {
  std::size_t damping;  // word
  std::size_t pwm;      // byte
};
inline constexpr std::size_t kParameterSetCount = 4;
inline constexpr std::array<ParameterSetOffsets, kParameterSetCount> kParameterSets{{
    {block_offset::Damping0, block_offset::Pwm0},
    {block_offset::Damping1, block_offset::Pwm1},
    {block_offset::Damping2, block_offset::Pwm2},
    {block_offset::Damping3, block_offset::Pwm3},
}};

// The set the editor shows: 1 when SetSelect bit 6 is set, else 0.
int ShownParameterSet(const ParameterBlock& block);
