#pragma once

// The key of the firmware files: 16 copies of the build's key byte. The
// update and sfwtool take it from here, so both always agree.

#include <array>
#include <cstdint>

#include "build_settings.h"

inline constexpr int kFirmwareKeyLength = 16;

inline std::array<std::uint8_t, kFirmwareKeyLength> FirmwareKey() {
  std::array<std::uint8_t, kFirmwareKeyLength> key;
  key.fill(build_settings::kFirmwareKeyByte);
  return key;
}
