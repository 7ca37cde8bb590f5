/*
 * Checks each erase and data line of a firmware image without sending anything. FindDamagedLines
 * passes each line to the check for its kind, which returns that line's first fault.
 * FirstDamagedLine keeps the earliest entry, and DescribeFault turns a fault into a short reason.
 */
#include "firmware/image_check.h"

namespace {

std::optional<LineFault> CheckEraseLine(const std::string& line) {
  if (!BuildEraseRecord(line)) return LineFault::EraseNotHex;
  return std::nullopt;
}

// Faults are tested in a fixed order (length, hex, count, length against count, checksum), so a
// line reports only the first one it fails. With no pairs at all, bytes[0] stays 0, needed is 5
// and the line is DataTooShort.
std::optional<LineFault> CheckDataLine(const std::string& line) {
  if (line.size() > kMaxDataLineLength) return LineFault::DataTooLong;
  const std::size_t pairs = (line.size() - 1) / 2;
  std::uint8_t bytes[kRecordBufferSize] = {};
  for (std::size_t m = 0; m < pairs; ++m) {
    const auto byte = HexPair(line, 2 * m + 2);
    if (!byte) return LineFault::DataNotHex;
    bytes[m] = *byte;
  }
  const int count = bytes[0];
  if (count > kMaxSentCount) return LineFault::DataCountTooLarge;
  // Count, address (2), type, data and checksum.
  const std::size_t needed = static_cast<std::size_t>(count) + 5;
  if (pairs < needed) return LineFault::DataTooShort;
  unsigned sum = 0;
  // The sum covers exactly the needed bytes, and any pairs past them are ignored. Example: with
  // count 2, bytes 0 to 6 are added, and the checksum byte must bring the total's low byte to 0.
  for (std::size_t i = 0; i < needed; ++i) sum += bytes[i];
  if ((sum & 0xFF) != 0) return LineFault::DataChecksum;
  return std::nullopt;
}

}  // namespace

std::vector<DamagedLine> FindDamagedLines(const FirmwareImage& image) {
  std::vector<DamagedLine> damaged;
  for (std::size_t j = 0; j < image.size(); ++j) {
    const std::string& line = image[j];
    if (IsEraseLine(line))
      if (const auto fault = CheckEraseLine(line)) damaged.push_back({j, *fault});
    if (IsDataLine(line))
      if (const auto fault = CheckDataLine(line)) damaged.push_back({j, *fault});
  }
  return damaged;
}

std::optional<DamagedLine> FirstDamagedLine(const FirmwareImage& image) {
  const std::vector<DamagedLine> damaged = FindDamagedLines(image);
  if (damaged.empty()) return std::nullopt;
  return damaged.front();
}

std::string DescribeFault(LineFault fault) {
  switch (fault) {
    case LineFault::EraseNotHex:
      return "erase line without two hexadecimal pairs at positions 2 to 5";
    case LineFault::DataTooLong:
      return "data line longer than 128 characters";
    case LineFault::DataNotHex:
      return "data line holds a pair that is not hexadecimal";
    case LineFault::DataCountTooLarge:
      return "data line with more than 17 data bytes";
    case LineFault::DataTooShort:
      return "data line shorter than its count says";
    case LineFault::DataChecksum:
      return "data line checksum does not add up";
  }
  return "damaged line";
}
