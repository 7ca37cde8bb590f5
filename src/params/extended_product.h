#pragma once

// The few steps of 80-bit extended-precision arithmetic that the conversions
// were defined with, done exactly in integers so that every platform gives the
// bits x86-64 gives: `long double` is that type only on x86 with GCC and
// Clang; it is `double` under MSVC and on Apple arm64 and a 128-bit quad on
// Linux arm64.
//
// An extended value holds a 64-bit significand. A product of two of them is
// rounded once to 64 bits (to nearest, ties to even), and a conversion to
// float rounds that result again, exactly as the x87 unit does: the double
// rounding is part of the results and must be kept.

#include <cstdint>
#include <string>

struct Extended {
  bool negative = false;
  std::uint64_t significand = 0;  // zero, or with its top bit set
  int exponent = 0;               // the value is significand * 2^exponent
};

// Exact; finite values only (NaN and infinities are the caller's to refuse).
Extended ToExtended(std::int64_t value);
Extended ToExtended(double value);  // floats convert through double exactly

// a * b rounded to a 64-bit significand, to nearest with ties to even. The
// exponent range is not limited: the values here stay far inside the
// extended format's, so it never overflows or goes subnormal.
Extended Multiply(const Extended& a, const Extended& b);

// To float, to nearest with ties to even, with float's subnormals; values at
// or beyond the rounding limit give an infinity, as a conversion does.
float RoundToFloat(const Extended& x);

// |x| > |limit|.
bool MagnitudeAbove(const Extended& x, const Extended& limit);

// Truncated toward zero, saturated to int's range.
int TruncateToInt(const Extended& x);

// Fixed-point text with one decimal, rounded to nearest with ties to even and
// "-" for every negative value, as printf's "%.1Lf" writes it. |x| must stay
// below 2^59.
std::string OneDecimalText(const Extended& x);
