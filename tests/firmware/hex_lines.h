/*
 * Builds Intel HEX records for the update tests. HexLine assembles the byte count, the big-endian
 * address, the record type and the data, appends the Checksum result and writes each byte as two
 * uppercase hex digits through HexByte. Bytes supplies counting data, and checksumDelta lets a
 * test produce a deliberately wrong checksum.
 */
#pragma once

// Intel HEX lines for tests, with a correct checksum unless told otherwise.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline std::string HexByte(std::uint8_t byte) {
  char text[3];
  // A buffer of three holds the two digits and the terminator.
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

inline std::uint8_t Checksum(const std::vector<std::uint8_t>& bytes) {
  unsigned sum = 0;
  for (const std::uint8_t b : bytes) sum += b;
  // The two's complement of the sum's low byte. For the end record 00 00 00 01 the sum is 1,
  // giving 0xFF, i.e. ":00000001FF". A low byte of 0 gives 0x100, which the cast turns into 0.
  return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

// ":" count, address, type, data, checksum (+ checksumDelta).
inline std::string HexLine(std::uint16_t address, const std::vector<std::uint8_t>& data,
                           std::uint8_t type = 0, int checksumDelta = 0) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                     static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address & 0xFF), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The delta is added after the true checksum and wraps in eight bits, so -1 on 0x00 yields 0xFF.
  bytes.push_back(static_cast<std::uint8_t>(Checksum(bytes) + checksumDelta));
  std::string line = ":";
  for (const std::uint8_t b : bytes) line += HexByte(b);
  return line;
}

inline std::vector<std::uint8_t> Bytes(int count, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes;
  // Counting values from first, wrapping past 255. Bytes(16) gives 0x00 through 0x0F.
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
  return bytes;
}
