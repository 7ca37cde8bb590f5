#pragma once

// Where things sit in the adapter's reports, seen from the device: the host's
// command reports (block form and raw form) and the adapter's answers.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/hid_device.h"

namespace sim_report {
// Command report, both forms.
inline constexpr std::size_t kCommand = 1;
// Block form: a 16-bit address, big-endian, and a chunk length of 1 to 59.
inline constexpr std::size_t kAddressHigh = 2;
inline constexpr std::size_t kAddressLow = 3;
inline constexpr std::size_t kLength = 4;
// Raw form: byte 2 is the payload length, the payload starts at byte 3.
inline constexpr std::size_t kRawLength = 2;
inline constexpr std::size_t kRawPayload = 3;

// Answer (input report).
inline constexpr std::uint8_t kInputReportId = 4;
inline constexpr std::size_t kStatus = 1;
inline constexpr std::size_t kError = 2;
inline constexpr std::size_t kData = 5;
inline constexpr std::size_t kMaxData = kReportSize - kData;  // 59

// Status 0 means refused; the host accepts any other value, the poll only 1.
inline constexpr std::uint8_t kStatusRefused = 0;
inline constexpr std::uint8_t kStatusOk = 1;
inline constexpr std::uint8_t kErrorNone = 0;
// What the adapter says when no servo is behind it.
inline constexpr std::uint8_t kErrorNoServo = 1;
}  // namespace sim_report

// One answer report: report ID, status, error, data from byte 5 (at most 59
// bytes; more is cut off), every other byte zero.
Report MakeAnswer(std::uint8_t status, std::uint8_t error,
                  std::span<const std::uint8_t> data = {});

// The block form's address and chunk length.
std::uint16_t BlockAddress(const Report& command);
std::uint8_t BlockLength(const Report& command);
