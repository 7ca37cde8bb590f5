#pragma once

// The parameter editor's values without its widgets: what the kind-3 and
// kind-4 pages hold after a block is shown, and how those values go into a
// block. Showing a block and writing the values into another gives the same
// bytes as the window's own mapping on its controls, clamping included, so a
// program without a window writes a servo exactly as the window would.

#include <array>
#include <cstdint>

#include "params/field_codecs.h"
#include "params/parameter_block.h"

// Items of the loss-of-signal list, in the list's order.
enum class LostSignalAction { Release = 0, KeepPosition = 1, GoNeutral = 2 };

// One overload level as its two edits hold it.
struct OverloadLevel {
  double pwmPercent = 0.0;
  double seconds = 0.0;

  friend bool operator==(const OverloadLevel&, const OverloadLevel&) = default;
};

inline constexpr int kOverloadLevelCount = 3;

// Ranges of the controls; a value outside one is taken to its nearest end,
// as setting the control would.
namespace control_range {
inline constexpr int AngleMin = 1, AngleMax = 255;
inline constexpr int NeutralMin = -127, NeutralMax = 127;
inline constexpr int DampingMin = 50, DampingMax = 600;
inline constexpr int PwmMin = 100, PwmMax = 255;
inline constexpr int SensitivityMin = 0, SensitivityMax = 3;
inline constexpr int PpmRangeMin = 0, PpmRangeMax = 2;
inline constexpr int Kind4PwmMin = 2, Kind4PwmMax = 255;
inline constexpr int ProPtlMin = 0, ProPtlMax = 255;
// The overload level edits hold the user to these (a block's own value
// outside them is kept as it came); the steps are their arrows'.
inline constexpr double LevelSecondsMin = 0.0, LevelSecondsMax = 10.5, LevelSecondsStep = 0.2;
inline constexpr double LevelPwmMin = 29.0, LevelPwmMax = 100.0, LevelPwmStep = 0.1;
}  // namespace control_range

struct Kind3Values {
  int angle = 22;       // travel angle
  int neutral = 0;      // neutral offset
  int damping = 50;     // damping factor
  int pwm = 100;        // PWM power, 1/255 of full power
  int sensitivity = 1;  // 0 "Ultra High" to 3 "Low"
  SignalMode signalMode = SignalMode::Standard;
  // The standard mode's pulse range index. In the other modes it is the
  // index the block's PulseMax stands for; nothing writes it there.
  int ppmRange = 0;
  bool softStart = false;
  bool inversion = false;
  LostSignalAction lostSignal = LostSignalAction::Release;
  bool overload = false;
  // The block's levels even while overload protection is off; they are
  // written only while it is on.
  std::array<OverloadLevel, kOverloadLevelCount> levels{};

  friend bool operator==(const Kind3Values&, const Kind3Values&) = default;
};

struct Kind4Values {
  int pwm = 100;     // PWM power of parameter set 0, 1/255 of full power
  int proPtl = 60;   // ProPTL time, unit 0.1 s
  bool inversion = false;

  friend bool operator==(const Kind4Values&, const Kind4Values&) = default;
};

// What the kind-3 page holds after showing the block.
Kind3Values BlockToValues3(const ParameterBlock& block);
// Writes the values into the block in place; every byte and bit the kind-3
// page does not own keeps its value. Values outside a control's range are
// taken to its nearest end first.
void ValuesToBlock3(const Kind3Values& values, ParameterBlock& block);

Kind4Values BlockToValues4(const ParameterBlock& block);
// Changes only bits 0 and 1 of ModeFlags, Pwm0 and the ProPTL byte.
void ValuesToBlock4(const Kind4Values& values, ParameterBlock& block);

// The values as the controls can hold them: every number within its
// control's range, the levels as a level edit keeps a value given by code.
Kind3Values Clamped(const Kind3Values& values);
Kind4Values Clamped(const Kind4Values& values);
