#pragma once

#include <cstdint>

// Command codes of the adapter protocol (byte 1 of every command report).
namespace command {
inline constexpr std::uint8_t RestoreDefaults = 90;
inline constexpr std::uint8_t BootQuery = 128;
inline constexpr std::uint8_t MaskExchange = 129;
inline constexpr std::uint8_t UpdateRecord = 130;
inline constexpr std::uint8_t BootExit = 131;
inline constexpr std::uint8_t Identify = 138;
inline constexpr std::uint8_t AdapterModeWrite = 144;
inline constexpr std::uint8_t AdapterModeRead = 145;
inline constexpr std::uint8_t WriteParameters = 203;
inline constexpr std::uint8_t ReadParameters = 205;
}  // namespace command

inline constexpr std::uint8_t kCommandReportId = 4;
