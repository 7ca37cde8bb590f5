/*
 * Translates the editor's discrete settings to and from block words and ModeFlags bits. Each
 * writer takes the current flags byte and returns it with only its own bits changed, so the
 * writers can be chained in any order.
 */
#include "params/field_codecs.h"

#include <algorithm>

#include "params/extended_product.h"
#include "params/parameter_block.h"

PulseLimits PulseLimitsFor(SignalMode mode, int rangeIndex) {
  switch (mode) {
    case SignalMode::NarrowBand:
      return {6431, 2756};  // 450 to 1050 us
    case SignalMode::Ssr:
      return {2878, 796};  // 130 to 470 us
    case SignalMode::Standard:
      break;
  }
  if (rangeIndex == 0) return {15312, 3062};  // 500 to 2500 us
  if (rangeIndex == 1) return {12862, 5512};  // 900 to 2100 us
  return {11637, 6737};                       // 1100 to 1900 us
}

SignalMode SignalModeOf(std::uint8_t modeFlags) {
  if (modeFlags & mode_flag::NarrowBandBit) return SignalMode::NarrowBand;
  if (modeFlags & mode_flag::SsrBit) return SignalMode::Ssr;
  return SignalMode::Standard;
}

int PpmRangeIndex(std::uint16_t pulseMax) {
  // 8/49 rounded to a 64-bit significand; the product in extended precision,
  // then rounded to float, decides the words at the thresholds.
  constexpr Extended kMicrosecondsPerCount{false, 0xA72F05397829CBC1u, -66};
  const float us = RoundToFloat(Multiply(ToExtended(std::int64_t{pulseMax}), kMicrosecondsPerCount));
  // Worked: PulseMax 15312 gives about 2499.9 us, so index 0; 12862 gives about 2099.9, so index
  // 1; 11637 gives about 1899.9, so index 2. Each standard word from PulseLimitsFor therefore maps
  // back to its own index.
  if (us > 2450.0f) return 0;
  if (us > 2005.0f) return 1;
  return 2;
}

int SensitivityIndex(std::uint8_t sensitivityByte) {
  const int n = sensitivityByte >> 4;
  // Example: byte 0x35 has n 3 and gives index 2, and SensitivityByte(2) writes 0x30, so the low
  // nibble is lost on a round trip.
  return std::clamp(n - 1, 0, 3);
}

std::uint8_t SensitivityByte(int index) {
  // Unsigned arithmetic: wraps instead of overflowing for any int.
  return static_cast<std::uint8_t>((static_cast<unsigned>(index) + 1u) * 16u);
}

int LostPpmIndex(std::uint8_t modeFlags) {
  if (!(modeFlags & mode_flag::LostPpmBit6)) return 0;
  return (modeFlags & mode_flag::LostPpmBit5) ? 2 : 1;
}

std::uint8_t WithLostPpm(std::uint8_t modeFlags, int index) {
  std::uint8_t bits = mode_flag::LostPpmBits;
  if (index == 0) bits = 0;
  if (index == 1) bits = mode_flag::LostPpmBit6;
  return static_cast<std::uint8_t>((modeFlags & ~mode_flag::LostPpmBits) | bits);
}

std::uint8_t WithInversion(std::uint8_t modeFlags, bool checked) {
  const bool inverted = (modeFlags & mode_flag::InversionBit) != 0;
  if (checked == inverted) return modeFlags;
  // Example: flags 0x01 with the box checked become 0x02; bit 0 XOR bit 1 is 1 both before and
  // after.
  return static_cast<std::uint8_t>(modeFlags ^ (mode_flag::InversionBit | mode_flag::PolarityBit));
}

int NeutralOffset(std::uint8_t neutralByte) { return neutralByte - 128; }

std::uint8_t NeutralByte(int offset) {
  // Offset -5 gives 123; the unsigned cast wraps any offset to its low 8 bits instead of
  // overflowing.
  return static_cast<std::uint8_t>(static_cast<unsigned>(offset) + 128u);
}
