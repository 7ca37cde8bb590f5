#include "params/editor_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The factors below are formed in extended precision on purpose: the last
// digits decide where a truncated angle lands (247 / 2.47 gives 99, not 100).
static_assert(std::numeric_limits<long double>::digits == 64,
              "the angle rescaling needs the 80-bit extended long double");
constexpr long double kOneOver255 = 1.0L / 255.0L;
constexpr long double kOneOver247 = 0.40485829959514166838L;  // slightly below 1/2.47
constexpr long double kTimes247 = static_cast<long double>(2.47);  // the double constant

std::string OneDecimal(long double value) {
  // Five significant digits at most fit the track bar ranges; the buffer
  // leaves room for any int anyway.
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.1Lf", value);
  return buffer.data();
}

int SaturateToInt(long double value) {
  constexpr long double lo = std::numeric_limits<int>::min();
  constexpr long double hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

}  // namespace

std::string PercentText(int p) {
  return OneDecimal(static_cast<long double>(p) * 100.0L * kOneOver255);
}

std::string SecondsText(int p) { return OneDecimal(static_cast<long double>(p * 0.1)); }

std::string AngleLabelText(int p) { return "Servo Angle: " + std::to_string(p); }

std::string NeutralLabelText(int p) { return "Servo Neutral: " + std::to_string(p); }

std::string DampingLabelText(int p) { return "Damping Factor: " + std::to_string(p); }

std::string PwmLabelText(int p) { return "PWM Power: " + PercentText(p) + " %"; }

std::string SensitivityLabelText(int index) {
  // "Midium" is the caption as it has always read; keep the spelling.
  static constexpr std::array<const char*, 4> kNames{"Ultra High", "High", "Midium", "Low"};
  return std::string("Sensitivity: ") + kNames[static_cast<std::size_t>(std::clamp(index, 0, 3))];
}

std::string PpmRangeLabelText(int index) {
  if (index == 0) return "PPM Range: 500~2500 us";
  if (index == 1) return "PPM Range: 900~2100 us";
  return "PPM Range: 1100~1900 us";
}

std::string ProPtlLabelText(int p) { return "ProPTL: " + SecondsText(p) + " s"; }

int AngleNarrowBandOn(int a) { return a / 2; }

int AngleNarrowBandOff(int a) { return SaturateToInt(2.0L * a); }

int AngleSsrOn(int a) { return SaturateToInt(a * kOneOver247); }

int AngleSsrOff(int a) { return SaturateToInt(a * kTimes247); }
