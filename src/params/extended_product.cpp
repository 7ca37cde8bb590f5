#include "params/extended_product.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Plain halves rather than a compiler's 128-bit integer, which MSVC lacks.
struct U128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

U128 Mul64(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLo = a & 0xFFFFFFFFu;
  const std::uint64_t aHi = a >> 32;
  const std::uint64_t bLo = b & 0xFFFFFFFFu;
  const std::uint64_t bHi = b >> 32;
  const std::uint64_t ll = aLo * bLo;
  const std::uint64_t lh = aLo * bHi;
  const std::uint64_t hl = aHi * bLo;
  const std::uint64_t hh = aHi * bHi;
  // The middle sum holds at most three 32-bit quantities: no overflow.
  const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFFu)};
}

U128 ShiftRight(const U128& v, int n) {
  if (n == 0) return v;
  if (n >= 128) return {};
  if (n >= 64) return {0, v.hi >> (n - 64)};
  return {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
}

bool Bit(const U128& v, int i) {
  if (i >= 128) return false;
  if (i >= 64) return ((v.hi >> (i - 64)) & 1u) != 0;
  return ((v.lo >> i) & 1u) != 0;
}

// Whether any of bits 0 to n - 1 is set.
bool AnyBelow(const U128& v, int n) {
  if (n <= 0) return false;
  if (n >= 128) return v.hi != 0 || v.lo != 0;
  if (n >= 64) return v.lo != 0 || (n > 64 && (v.hi << (128 - n)) != 0);
  return (v.lo << (64 - n)) != 0;
}

// v / 2^n rounded to nearest, ties to even, for any n >= 0.
U128 ShiftRightRounded(const U128& v, int n) {
  U128 q = ShiftRight(v, n);
  if (n == 0) return q;
  const bool half = Bit(v, n - 1);
  const bool odd = (q.lo & 1u) != 0;
  if (half && (odd || AnyBelow(v, n - 1))) {
    ++q.lo;
    if (q.lo == 0) ++q.hi;
  }
  return q;
}

Extended Normalized(bool negative, std::uint64_t magnitude, int exponent) {
  if (magnitude == 0) return {negative, 0, 0};
  const int lead = std::countl_zero(magnitude);
  return {negative, magnitude << lead, exponent - lead};
}

}  // namespace

Extended ToExtended(std::int64_t value) {
  // Unsigned negation: exact for the most negative value too.
  const auto magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return Normalized(value < 0, magnitude, 0);
}

Extended ToExtended(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  if (biased == 0x7FF) return {negative, 0, 0};
  if (biased == 0) return Normalized(negative, fraction, -1074);  // subnormal or zero
  return Normalized(negative, fraction | (1ull << 52), biased - 1075);
}

Extended Multiply(const Extended& a, const Extended& b) {
  const bool negative = a.negative != b.negative;
  if (a.significand == 0 || b.significand == 0) return {negative, 0, 0};
  // Both significands lie in [2^63, 2^64), so the product lies in
  // [2^126, 2^128): keep its top 64 bits.
  const U128 product = Mul64(a.significand, b.significand);
  int shift = (product.hi >> 63) != 0 ? 64 : 63;
  U128 kept = ShiftRightRounded(product, shift);
  if (kept.hi != 0) {  // rounded up to 2^64
    kept.lo = 1ull << 63;
    ++shift;
  }
  return {negative, kept.lo, a.exponent + b.exponent + shift};
}

float RoundToFloat(const Extended& x) {
  if (x.significand == 0) return x.negative ? -0.0f : 0.0f;
  constexpr int kDigits = std::numeric_limits<float>::digits;                // 24
  constexpr int kLowest = std::numeric_limits<float>::min_exponent - kDigits;  // -149
  // The value lies in [2^top, 2^(top + 1)); a float there has steps of
  // 2^(top - 23), or of 2^-149 among the subnormals.
  const int top = x.exponent + 63;
  const int step = std::max(top - (kDigits - 1), kLowest);
  const U128 steps = ShiftRightRounded({0, x.significand}, step - x.exponent);
  // At most 2^24 steps: exact as a float, and exact after scaling unless the
  // result overflows, where ldexp gives the infinity a conversion gives.
  const float magnitude = std::ldexp(static_cast<float>(steps.lo), step);
  return x.negative ? -magnitude : magnitude;
}

bool MagnitudeAbove(const Extended& x, const Extended& limit) {
  if (x.significand == 0) return false;
  if (limit.significand == 0) return true;
  if (x.exponent != limit.exponent) return x.exponent > limit.exponent;
  return x.significand > limit.significand;
}

int TruncateToInt(const Extended& x) {
  const int top = x.exponent + 63;
  if (x.significand == 0 || top < 0) return 0;
  if (top >= 31) return x.negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  const auto magnitude = static_cast<int>(x.significand >> (63 - top));
  return x.negative ? -magnitude : magnitude;
}

std::string OneDecimalText(const Extended& x) {
  std::uint64_t tenths = 0;
  if (x.significand != 0) {
    tenths = ShiftRightRounded(Mul64(x.significand, 10), -x.exponent).lo;
  }
  std::string text = x.negative ? "-" : "";
  text += std::to_string(tenths / 10);
  text += '.';
  text += static_cast<char>('0' + tenths % 10);
  return text;
}
