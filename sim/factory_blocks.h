#pragma once

// Factory settings of the simulated servos, one set per kind. The values are
// plausible for the kind and every byte the editor does not own holds a
// non-zero value, so that a host that loses or changes such a byte shows up
// in a byte-for-byte comparison.

#include <array>
#include <cstdint>

#include "params/parameter_block.h"

inline constexpr int kSimMinKind = 2;
inline constexpr int kSimMaxKind = 4;

bool IsSimServoKind(int kind);

// The factory block of a servo of this kind (2, 3 or 4), with that kind's
// default name and production date in place. Throws std::invalid_argument for
// any other kind.
ParameterBlock SimFactoryBlock(int kind);

// Firmware version of a fresh servo of this kind; the second byte is 1, which
// the poll requires.
std::array<std::uint8_t, 3> SimDefaultFirmwareVersion(int kind);
