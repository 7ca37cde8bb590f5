#pragma once

// The servo's identity as the user sees it: firmware version, name and
// production date, and whether the servo can restore factory settings.

#include <cstdint>
#include <string>

#include "params/parameter_block.h"

// "V" and each byte as two upper-case hex digits: V02011F.
std::string VersionText(std::uint8_t v1, std::uint8_t v2, std::uint8_t v3);
// The NameField with '*' as space, ending at the first zero byte.
std::string NameText(const ParameterBlock& block);
// year + 2000, month, day, without leading zeros: 2021/1/9.
std::string DateText(const ParameterBlock& block);
// Kind-3 servos made in May 2020 or later restore factory settings.
bool DefaultAllowed(const ParameterBlock& block);

inline constexpr const char* kFirmwareCaption = "Firmware: ";
inline constexpr const char* kServoNameCaption = "Servo Name: ";
inline constexpr const char* kManufactureCaption = "Manufacture: ";
