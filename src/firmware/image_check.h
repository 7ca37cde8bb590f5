#pragma once

// Checks a whole firmware image before anything is sent, so that a damaged
// file is refused while the servo still holds its program. The servo would
// otherwise find the damage only after its memory had been erased.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"

// The largest firmware file taken, in bytes; a larger one is refused before
// it is decrypted, so that neither the temporary file nor the memory grows
// with whatever file was picked. Data records carry 16-bit addresses, so no
// servo's image holds more than 64 KiB. Even written one byte per record (15
// characters with CR LF) the whole 64 KiB is 983,040 characters, and with a
// header line, erase lines and the container's 16-byte header it stays below
// 1 MiB. A usual image of 16 bytes a record is about a fifth of that.
inline constexpr std::uintmax_t kMaxFirmwareFileSize = 1024 * 1024;
// The longest text a container within kMaxFirmwareFileSize holds (less its
// 16-byte header); the decryption refuses a header that claims more.
inline constexpr std::int32_t kMaxFirmwareTextSize =
    static_cast<std::int32_t>(kMaxFirmwareFileSize - 16);

// Only the first 22 bytes of a record reach the servo: marker, count,
// address, type and 17 data bytes.
inline constexpr int kMaxSentCount = 17;

enum class LineFault {
  EraseNotHex,        // an erase pair is missing or not hexadecimal
  DataTooLong,        // more than 128 characters
  DataNotHex,         // a pair of the data line is not hexadecimal
  DataCountTooLarge,  // more data bytes than reach the servo
  DataTooShort,       // fewer pairs than the count says
  DataChecksum,       // the Intel HEX checksum does not add up
};

struct DamagedLine {
  std::size_t index;  // from 0
  LineFault fault;
};

// Every erase or data line that the update would refuse, in line order (a
// line that is both may be listed twice). Other lines are not looked at.
std::vector<DamagedLine> FindDamagedLines(const FirmwareImage& image);

// The first of them, or nullopt for a sound image.
std::optional<DamagedLine> FirstDamagedLine(const FirmwareImage& image);

// A short English reason, for sfwtool.
std::string DescribeFault(LineFault fault);
