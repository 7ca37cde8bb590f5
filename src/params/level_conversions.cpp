#include "params/level_conversions.h"

#include <cfloat>
#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the level conversions need the 80-bit extended long double");

namespace {
constexpr long double kOneOver255 = 1.0L / 255.0L;
// Taken as written, not as 1.0L / 0.102L: the last digits decide which time
// bytes survive a round trip.
constexpr long double kOneOver0102 = 9.80392156862745161L;
}  // namespace

float percent(std::uint8_t b) {
  return static_cast<float>(static_cast<long double>(b * 100) * kOneOver255);
}

double seconds(std::uint8_t b) { return b * 0.102; }

std::uint8_t pwmByte(double editValue) {
  if (!std::isfinite(editValue) || std::fabs(editValue) > DBL_MAX / 255.0) {
    return 0;
  }
  const double m = editValue * 255.0;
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
  const long double product = static_cast<long double>(t) * kOneOver0102;
  if (std::fabs(product) > FLT_MAX) {
    return 0;
  }
  const float f = static_cast<float>(product);
  // trunc(f) mod 256 == trunc(fmod(f, 256)) mod 256, and fmod is exact.
  const int low = static_cast<int>(std::fmod(f, 256.0f));
  return static_cast<std::uint8_t>(low);
}
