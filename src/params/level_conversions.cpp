#include "params/level_conversions.h"

#include <cfloat>
#include <cmath>

#include "params/extended_product.h"

namespace {
// 1/255 rounded to a 64-bit significand.
constexpr Extended kOneOver255{false, 0x8080808080808081u, -71};
// 9.80392156862745161 as written, rounded to a 64-bit significand; not
// 1/0.102 itself: the last digits decide which time bytes survive a round
// trip.
constexpr Extended kOneOver0102{false, 0x9CDCDCDCDCDCDFB3u, -60};
}  // namespace

float percent(std::uint8_t b) { return RoundToFloat(Multiply(ToExtended(std::int64_t{b} * 100), kOneOver255)); }

double seconds(std::uint8_t b) { return b * 0.102; }

std::uint8_t pwmByte(double editValue) {
  if (!std::isfinite(editValue) || std::fabs(editValue) > DBL_MAX / 255.0) {
    return 0;
  }
  const double m = editValue * 255.0;
  if (!std::isfinite(m)) {
    // Just below the bound the product can still round up to infinity; fmod
    // would then give NaN, which no int holds.
    return 0;
  }
  const double r = std::nearbyint(m);  // default mode: nearest, ties to even
  // Only the quotient's low 8 bits matter, and r = 25600 k + rem with rem of
  // r's sign gives trunc(r / 100) = 256 k + trunc(rem / 100). fmod is exact,
  // so this holds for every finite r without a wide integer.
  const int rem = static_cast<int>(std::fmod(r, 25600.0));
  return static_cast<std::uint8_t>(rem / 100);
}

std::uint8_t timeByte(double editValue) {
  if (!std::isfinite(editValue) || std::fabs(editValue) > FLT_MAX) {
    return 0;
  }
  const float t = static_cast<float>(editValue);
  const Extended product = Multiply(ToExtended(static_cast<double>(t)), kOneOver0102);
  if (MagnitudeAbove(product, ToExtended(static_cast<double>(FLT_MAX)))) {
    return 0;
  }
  const float f = RoundToFloat(product);
  // trunc(f) mod 256 == trunc(fmod(f, 256)) mod 256, and fmod is exact.
  const int low = static_cast<int>(std::fmod(f, 256.0f));
  return static_cast<std::uint8_t>(low);
}
