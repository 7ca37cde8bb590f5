#pragma once

// How the editor's discrete settings sit in the parameter block: the signal
// mode with its pulse limits, sensitivity, loss-of-signal action, inversion
// and neutral offset. Every function is total: out-of-range inputs map as
// documented rather than failing, because the editor controls already clamp.

#include <cstdint>

enum class SignalMode { NarrowBand, Ssr, Standard };

// Accepted control pulse, unit 8/49 us (floor of microseconds * 49 / 8).
struct PulseLimits {
  std::uint16_t max;
  std::uint16_t min;
};

// For Standard, rangeIndex 0 and 1 pick their range and any other value
// counts as 2. The index is ignored for the other modes.
PulseLimits PulseLimitsFor(SignalMode mode, int rangeIndex);

// Narrow band wins when both mode bits are set.
SignalMode SignalModeOf(std::uint8_t modeFlags);

// Standard-mode range index (0, 1 or 2) that PulseMax stands for; servos may
// carry limits of their own, so this goes by thresholds, not by table lookup.
int PpmRangeIndex(std::uint16_t pulseMax);

// Sensitivity index from the byte's high nibble n: 0 for n of 0 or 1, else
// n - 1, clamped to the editor's range 0..3 (so n of 5 to 15 give 3).
int SensitivityIndex(std::uint8_t sensitivityByte);
// (index + 1) * 16, low 8 bits; the low nibble is always written as 0.
std::uint8_t SensitivityByte(int index);

// 0 while bit 6 is clear (bit 5 alone counts as 0), 1 for bit 6 alone, 2 for
// both.
int LostPpmIndex(std::uint8_t modeFlags);
// Index 0 clears bits 5 and 6, 1 sets 6 and clears 5, any other sets both;
// other bits are kept.
std::uint8_t WithLostPpm(std::uint8_t modeFlags, int index);

// Sets InversionBit as the box says and toggles PolarityBit exactly when
// InversionBit changes, so bit 0 XOR bit 1 keeps the servo's own value.
std::uint8_t WithInversion(std::uint8_t modeFlags, bool checked);

// Neutral offset stored as offset + 128. The offset read back is not clamped:
// byte 0 gives -128, which the track bar shows as its minimum -127.
int NeutralOffset(std::uint8_t neutralByte);
// offset + 128, low 8 bits.
std::uint8_t NeutralByte(int offset);
