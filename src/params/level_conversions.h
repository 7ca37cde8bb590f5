#pragma once

// Conversions between the overload-level bytes of the parameter block and the
// floating-point values the level edits hold. The precision of every step is
// fixed on purpose: the servo's bytes must survive a show-and-write round trip
// exactly as they always have, including the few time bytes that come back one
// lower. Extended precision means the 80-bit x87 format (a 64-bit
// significand), computed exactly whatever `long double` is on the platform.

#include <cstdint>

// PWM limit byte (1/255 of full power) to percent, as a float.
float percent(std::uint8_t b);

// Time byte (unit 0.102 s) to seconds.
double seconds(std::uint8_t b);

// Percent held by an edit to the PWM limit byte: round(P * 255) with ties to
// even, integer-divided by 100, low 8 bits. An edit may hold any value; the
// result is the low 8 bits of the exact quotient for every finite value, and 0
// for NaN, infinities and values whose product with 255 leaves the double
// range.
std::uint8_t pwmByte(double editValue);

// Seconds held by an edit to the time byte: the value as a float, times
// 1/0.102 in extended precision, rounded to float, truncated toward zero, low
// 8 bits. NaN, infinities and values that leave the float range at either
// rounding give 0.
std::uint8_t timeByte(double editValue);
