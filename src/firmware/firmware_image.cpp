/*
 * Turns decrypted firmware text into lines, header fields and device records. SplitLines breaks
 * the text, HexPair reads a pair counted from 1, and the line tests decide which record builder
 * applies. Records start filled with 0xFF, so any byte a line does not supply stays 0xFF. A parse
 * failure gives nullopt, never a partial record.
 */
#include "firmware/firmware_image.h"

#include <algorithm>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Holds(std::string_view line, char c) { return line.find(c) != std::string_view::npos; }

}  // namespace

FirmwareImage SplitLines(std::string_view text) {
  FirmwareImage lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    ++i;
    // CR LF ends one line, while a lone CR or LF each end their own, so "a\r\n\nb" gives "a", "",
    // "b".
    if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<std::uint8_t> HexPair(std::string_view line, std::size_t position) {
  // Position 0 and positions past the end are refused; at the last character only one digit is
  // left, so "1A" at position 2 reads as 0x0A.
  if (position == 0 || position > line.size()) return std::nullopt;
  const std::string_view pair = line.substr(position - 1, 2);
  int value = 0;
  for (const char c : pair) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

std::optional<FirmwareHeader> ParseFirmwareHeader(std::string_view line) {
  // The pairs are read before the marker is looked for.
  const auto byte1 = HexPair(line, 2);
  const auto byte2 = HexPair(line, 4);
  if (!byte1 || !byte2) return std::nullopt;
  FirmwareHeader header;
  header.byte1 = *byte1;
  header.byte2 = *byte2;
  // Positions 6 to 13; a shorter line gives what remains of them.
  if (line.size() >= 6) {
    for (const char c : line.substr(5, 8))
      if (c != ' ') header.model.push_back(c);
  }
  header.hasMarker = Holds(line, '@');
  return header;
}

bool IsEraseLine(std::string_view line) { return Holds(line, '$'); }

bool IsDataLine(std::string_view line) {
  return Holds(line, ':') && line.size() >= 9 && line.substr(7, 2) == "00";
}

std::optional<Record> BuildEraseRecord(std::string_view line) {
  const auto e1 = HexPair(line, 2);
  const auto e2 = HexPair(line, 4);
  if (!e1 || !e2) return std::nullopt;
  Record record;
  record.bytes.fill(0xFF);
  record.bytes[0] = kEraseMarker;
  record.bytes[1] = *e1;
  record.bytes[2] = *e2;
  record.length = 3;
  record.answer = kEraseAnswer;
  return record;
}

std::optional<Record> BuildDataRecord(std::string_view line) {
  // At 128 characters the line yields 63 pairs, which fill bytes 1 to 63 exactly.
  if (line.size() > kMaxDataLineLength) return std::nullopt;
  Record record;
  record.bytes.fill(0xFF);
  record.bytes[0] = kDataMarker;
  // An 11-character line gives 5 pairs at positions 2, 4, 6, 8 and 10, stored in bytes 1 to 5.
  const std::size_t pairs = line.empty() ? 0 : (line.size() - 1) / 2;
  for (std::size_t m = 0; m < pairs; ++m) {
    const auto byte = HexPair(line, 2 * m + 2);
    if (!byte) return std::nullopt;
    record.bytes[m + 1] = *byte;
  }
  const int count = record.bytes[1];
  // At count 58 the answer index is 63, the buffer's last byte.
  if (count > kMaxBufferedCount) return std::nullopt;
  record.length = count + 5;
  record.answer = record.bytes[static_cast<std::size_t>(count) + 5];
  return record;
}
