// Mirrors the window's mapping step by step. Where the window relies on a
// control (a track bar clamping, a level edit keeping its value), the same
// rule is spelled out here; the property test in tests/params/editor holds
// the two together.
#include "params/editor_values.h"

#include <algorithm>
#include <cmath>

#include "params/level_conversions.h"

namespace {

using namespace block_offset;

constexpr std::array<std::size_t, kOverloadLevelCount> kLevelPwm{L1Pwm, L2Pwm, L3Pwm};
constexpr std::array<std::size_t, kOverloadLevelCount> kLevelTime{L1Time, L2Time, L3Time};

// A level edit keeps any value code gives it within its wide bounds, and
// turns NaN into 0.
double HeldLevel(double value) {
  constexpr double kWideBound = 1e6;
  if (std::isnan(value)) return 0.0;
  return std::clamp(value, -kWideBound, kWideBound);
}

void SetFlag(std::uint8_t& flags, std::uint8_t mask, bool on) {
  flags = on ? (flags | mask) : (flags & ~mask);
}

}  // namespace

Kind3Values Clamped(const Kind3Values& values) {
  using namespace control_range;
  Kind3Values held = values;
  held.angle = std::clamp(values.angle, AngleMin, AngleMax);
  held.neutral = std::clamp(values.neutral, NeutralMin, NeutralMax);
  held.damping = std::clamp(values.damping, DampingMin, DampingMax);
  held.pwm = std::clamp(values.pwm, PwmMin, PwmMax);
  held.sensitivity = std::clamp(values.sensitivity, SensitivityMin, SensitivityMax);
  held.ppmRange = std::clamp(values.ppmRange, PpmRangeMin, PpmRangeMax);
  for (OverloadLevel& level : held.levels) {
    level.pwmPercent = HeldLevel(level.pwmPercent);
    level.seconds = HeldLevel(level.seconds);
  }
  return held;
}

Kind4Values Clamped(const Kind4Values& values) {
  using namespace control_range;
  Kind4Values held = values;
  held.pwm = std::clamp(values.pwm, Kind4PwmMin, Kind4PwmMax);
  held.proPtl = std::clamp(values.proPtl, ProPtlMin, ProPtlMax);
  return held;
}

// The window sets the angle after the mode boxes, so their rescaling never
// reaches the shown angle; here there is nothing to rescale at all.
Kind3Values BlockToValues3(const ParameterBlock& block) {
  const std::uint8_t flags = block[ModeFlags];
  Kind3Values values;
  values.softStart = flags & mode_flag::SoftStartBit;
  values.signalMode = SignalModeOf(flags);
  values.ppmRange = PpmRangeIndex(ReadWord(block, PulseMax));
  values.inversion = flags & mode_flag::InversionBit;
  values.overload = flags & mode_flag::OverloadBit;
  for (int i = 0; i < kOverloadLevelCount; ++i) {
    values.levels[i].pwmPercent = percent(block[kLevelPwm[i]]);
    values.levels[i].seconds = seconds(block[kLevelTime[i]]);
  }
  values.lostSignal = static_cast<LostSignalAction>(LostPpmIndex(flags));
  values.angle = block[Angle1];
  values.neutral = NeutralOffset(block[Neutral]);
  values.sensitivity = SensitivityIndex(block[Sensitivity]);
  const ParameterSetOffsets shown = kParameterSets[ShownParameterSet(block)];
  values.pwm = block[shown.pwm];
  values.damping = ReadWord(block, shown.damping);
  return Clamped(values);
}

void ValuesToBlock3(const Kind3Values& given, ParameterBlock& block) {
  const Kind3Values values = Clamped(given);
  std::uint8_t flags = block[ModeFlags];

  SetFlag(flags, mode_flag::SoftStartBit, values.softStart);

  SetFlag(flags, mode_flag::NarrowBandBit, values.signalMode == SignalMode::NarrowBand);
  SetFlag(flags, mode_flag::SsrBit, values.signalMode == SignalMode::Ssr);
  const PulseLimits limits = PulseLimitsFor(values.signalMode, values.ppmRange);
  WriteWord(block, PulseMax, limits.max);
  WriteWord(block, PulseMin, limits.min);
  block[Angle1] = static_cast<std::uint8_t>(values.angle);
  block[Angle2] = static_cast<std::uint8_t>(values.angle);

  flags = WithInversion(flags, values.inversion);

  if (values.overload) {
    flags |= mode_flag::OverloadBit;
    for (int i = 0; i < kOverloadLevelCount; ++i) {
      block[kLevelPwm[i]] = pwmByte(values.levels[i].pwmPercent);
      block[kLevelTime[i]] = timeByte(values.levels[i].seconds);
    }
  } else {
    flags &= static_cast<std::uint8_t>(~mode_flag::OverloadBit);
  }

  flags = WithLostPpm(flags, static_cast<int>(values.lostSignal));
  block[ModeFlags] = flags;

  block[Neutral] = NeutralByte(values.neutral);
  block[Sensitivity] = SensitivityByte(values.sensitivity);

  // One power for sets 0 to 2 and 20 less for set 3; one damping for all.
  for (std::size_t set = 0; set < kParameterSetCount; ++set) {
    const int setPower = set == 3 ? values.pwm - 20 : values.pwm;
    block[kParameterSets[set].pwm] = static_cast<std::uint8_t>(setPower & 0xFF);
    WriteWord(block, kParameterSets[set].damping, static_cast<std::uint16_t>(values.damping));
  }
}

Kind4Values BlockToValues4(const ParameterBlock& block) {
  Kind4Values values;
  values.inversion = block[ModeFlags] & mode_flag::InversionBit;
  values.pwm = block[Pwm0];
  values.proPtl = block[ProPtl];
  return Clamped(values);
}

void ValuesToBlock4(const Kind4Values& given, ParameterBlock& block) {
  const Kind4Values values = Clamped(given);
  block[ModeFlags] = WithInversion(block[ModeFlags], values.inversion);
  block[Pwm0] = static_cast<std::uint8_t>(values.pwm);
  block[ProPtl] = static_cast<std::uint8_t>(values.proPtl);
}
