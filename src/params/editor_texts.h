#pragma once

// Value-label texts of the parameter editor and the travel-angle rescaling
// that goes with a change of signal mode.

#include <optional>
#include <string>
#include <string_view>

// One-decimal fixed-point texts: p * 100 / 255 and p * 0.1.
std::string PercentText(int p);
std::string SecondsText(int p);

std::string AngleLabelText(int p);        // "Servo Angle: 22"
std::string NeutralLabelText(int p);      // "Servo Neutral: -5"
std::string DampingLabelText(int p);      // "Damping Factor: 50"
std::string PwmLabelText(int p);          // "PWM Power: 39.2 %", both kinds
// Index 0..3; an index outside that range takes the nearest name.
std::string SensitivityLabelText(int index);  // "Sensitivity: High"
// Standard-mode range index; any index but 0 and 1 counts as 2.
std::string PpmRangeLabelText(int index);  // "PPM Range: 500~2500 us"
std::string ProPtlLabelText(int p);        // "ProPTL: 6.0 s"

inline constexpr std::string_view kNarrowBandRangeText = "PPM Range: 450~1050 us";
inline constexpr std::string_view kSsrRangeText = "PPM Range: 130~470 us";

// New travel angle when a mode box changes, before the track bar clamps it to
// its range. Results beyond int saturate.
int AngleNarrowBandOn(int a);   // a / 2, truncated
int AngleNarrowBandOff(int a);  // a * 2
int AngleSsrOn(int a);          // a / 2.47, truncated; see the .cpp for why not exact
int AngleSsrOff(int a);         // a * 2.47, truncated

// A typed overload level as the level edits read it: spaces around it, an
// optional sign, digits with at most one "." or "," (which may also stand
// before or after all of them), then the unit, if one is given, in any case.
// Nothing else is a number here: "1e1", "0x10" and "inf" are not.
std::optional<double> ParseLevelText(std::string_view text, std::string_view unit);
