#pragma once

// The decrypted firmware text and the records made from its lines. Pure
// functions over lines: the update, sfwtool and the tests share them.
//
// Positions within a line count from 1. A hexadecimal pair is read as the
// two characters at a position (fewer when the line ends inside the pair);
// it is valid when what is left is one or two hexadecimal digits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The firmware text as lines, without their line ends.
using FirmwareImage = std::vector<std::string>;

// Splits at CR, LF or CR LF. A text that ends with a line end has no empty
// last line; an empty text has no lines at all.
FirmwareImage SplitLines(std::string_view text);

// The pair at position (from 1) and the one after it; nullopt when nothing
// is left of it or it is not hexadecimal.
std::optional<std::uint8_t> HexPair(std::string_view line, std::size_t position);

struct FirmwareHeader {
  std::uint8_t byte1 = 0;  // compared with the boot loader's module code
  std::uint8_t byte2 = 0;
  std::string model;       // positions 6 to 13, spaces removed
  bool hasMarker = false;  // "@" somewhere on the line
};

// nullopt when either header pair is not hexadecimal.
std::optional<FirmwareHeader> ParseFirmwareHeader(std::string_view line);

// Holds "$" anywhere.
bool IsEraseLine(std::string_view line);
// Holds ":" anywhere and "00" (the data record type) at positions 8 and 9.
bool IsDataLine(std::string_view line);

inline constexpr std::size_t kRecordBufferSize = 64;
inline constexpr std::uint8_t kEraseMarker = 0x0A;
inline constexpr std::uint8_t kDataMarker = 0x3A;  // ':'
inline constexpr std::uint8_t kEraseAnswer = 0x55;
// A data line supplies at most 63 bytes after the marker.
inline constexpr std::size_t kMaxDataLineLength = 128;
// The count must leave the checksum inside the buffer.
inline constexpr int kMaxBufferedCount = 58;

struct Record {
  // Filled with 0xFF first: bytes a short line does not supply read as 0xFF.
  std::array<std::uint8_t, kRecordBufferSize> bytes{};
  int length = 0;           // meaningful bytes: 3 for an erase, count + 5 for data
  std::uint8_t answer = 0;  // what the servo must answer
};

// 0x0A and the pairs at positions 2 and 4; answered with 0x55. nullopt when
// a pair is not hexadecimal.
std::optional<Record> BuildEraseRecord(std::string_view line);
// 0x3A, then every pair from position 2 on ((L - 1) / 2 of them, a last single
// digit ignored). The answer is the byte after the data (the line's
// checksum), taken before any filler. nullopt when a pair is not
// hexadecimal, the line is longer than 128 characters or the count leaves
// the checksum outside the buffer.
std::optional<Record> BuildDataRecord(std::string_view line);
