#include "params/editor_texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "params/extended_product.h"

namespace {

// The products below are formed in extended precision on purpose: the last
// digits decide where a truncated angle lands (247 / 2.47 gives 99, not 100).
// Each factor is rounded to a 64-bit significand.
constexpr Extended kOneOver255{false, 0x8080808080808081u, -71};
constexpr Extended kOneOver247{false, 0xCF4996488CF494C7u, -65};  // 0.40485829959514166838, below 1/2.47
constexpr Extended kTimes247{false, 0x9E147AE147AE1800u, -62};    // the double 2.47, exactly

}  // namespace

std::string PercentText(int p) {
  // p * 100 is exact in the 64-bit significand for every int.
  return OneDecimalText(Multiply(ToExtended(std::int64_t{p} * 100), kOneOver255));
}

// The product is a double; only its text goes through the extended format.
std::string SecondsText(int p) { return OneDecimalText(ToExtended(p * 0.1)); }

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

int AngleNarrowBandOff(int a) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} * 2, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

int AngleSsrOn(int a) { return TruncateToInt(Multiply(ToExtended(std::int64_t{a}), kOneOver247)); }

int AngleSsrOff(int a) { return TruncateToInt(Multiply(ToExtended(std::int64_t{a}), kTimes247)); }

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (end.size() > text.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::optional<double> ParseLevelText(std::string_view text, std::string_view unit) {
  text = Trimmed(text);
  if (!unit.empty() && EndsWithIgnoringCase(text, unit)) text.remove_suffix(unit.size());
  text = Trimmed(text);
  // [+-]? then digits with one optional separator, and a digit somewhere.
  std::string number;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.front() == '-') number += '-';
    text.remove_prefix(1);
  }
  bool digit = false, separator = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
      number += c;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
      number += '.';
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double value = 0.0;
  const char* end = number.data() + number.size();
  const auto [at, error] = std::from_chars(number.data(), end, value);
  if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}
