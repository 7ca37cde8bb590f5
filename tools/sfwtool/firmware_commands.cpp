// pack: a firmware text into a container with the firmware key (encrypt
// with that key). inspect: the container decrypted in memory, never on disk,
// and what the update would make of it.

#include "firmware_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "cipher/txaes.h"
#include "command.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_key.h"
#include "firmware/image_check.h"
#include "input_file.h"
#include "report.h"

namespace {

// Exactly `count` paths and no options; reports bad usage.
bool TakePaths(const std::vector<std::string>& args, std::size_t count) {
  const bool option = std::any_of(args.begin(), args.end(),
                                  [](const std::string& a) { return a.size() > 1 && a[0] == '-'; });
  return !option && args.size() == count;
}

// A path the encrypt command must not take for an option.
std::string AsPath(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}


// The cipher component's container, opened in memory with the firmware key:
// the same checks, in the same order, as the update makes.
std::optional<std::string> Decrypt(const std::vector<std::uint8_t>& container,
                                   std::string& reason) {
  const auto key = FirmwareKey();
  TXAes cipher;
  cipher.SetKeyLen(kFirmwareKeyLength);
  std::string text;
  switch (cipher.AESDecMem(container.data(), container.size(), text, key.data(), kMaxFirmwareTextSize)) {
    case 1:
      return text;
    case -1:
      reason = "wrong key or not a container";
      break;
    case -2:
      reason = "size not a multiple of 16 or smaller than the stored length";
      break;
    case -4:
      reason = "stored length over " + std::to_string(kMaxFirmwareTextSize) + " bytes";
      break;
    default:
      reason = "container cut short";
      break;
  }
  return std::nullopt;
}

std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFF);
  return text;
}

struct Refusal {
  std::size_t line;  // from 1
  std::string reason;
};

// What the update would refuse, before and after its mask exchange.
std::vector<Refusal> Refusals(const FirmwareImage& image) {
  std::vector<Refusal> refused;
  if (image.empty()) return {{1, "no header line"}};
  const auto header = ParseFirmwareHeader(image.front());
  if (!header) refused.push_back({1, "header bytes at positions 2 to 5 are not hexadecimal"});
  if (header && !header->hasMarker) refused.push_back({1, "header has no \"@\" marker"});
  for (const DamagedLine& damaged : FindDamagedLines(image))
    refused.push_back({damaged.index + 1, DescribeFault(damaged.fault)});
  return refused;
}

void PrintSummary(const FirmwareImage& image) {
  const auto header = image.empty() ? std::nullopt : ParseFirmwareHeader(image.front());
  if (header) {
    std::cout << "header bytes: " << Hex2(header->byte1) << ' ' << Hex2(header->byte2) << '\n'
              << "model: " << header->model << '\n';
  } else {
    std::cout << "header bytes: unreadable\nmodel: unreadable\n";
  }
  int eraseLines = 0;
  int dataLines = 0;
  std::optional<unsigned> lowest;
  std::optional<unsigned> highest;
  for (const std::string& line : image) {
    if (IsEraseLine(line)) ++eraseLines;
    if (!IsDataLine(line)) continue;
    ++dataLines;
    const auto record = BuildDataRecord(line);
    if (!record || record->bytes[1] == 0) continue;
    const unsigned first = (record->bytes[2] << 8) | record->bytes[3];
    const unsigned last = first + record->bytes[1] - 1;
    lowest = std::min(lowest.value_or(first), first);
    highest = std::max(highest.value_or(last), last);
  }
  std::cout << "erase lines: " << eraseLines << '\n' << "data lines: " << dataLines << '\n';
  std::cout << "lowest data address: " << (lowest ? Hex4(*lowest) : "none") << '\n'
            << "highest data address: " << (highest ? Hex4(*highest) : "none") << '\n';
}

}  // namespace

int RunPack(const std::vector<std::string>& args) {
  if (!TakePaths(args, 2)) return FailUsage("expected sfwtool pack TEXT OUT");
  return RunEncrypt({AsPath(args[0]), AsPath(args[1])});
}

int RunInspect(const std::vector<std::string>& args) {
  if (!TakePaths(args, 1)) return FailUsage("expected sfwtool inspect FILE");
  const std::string& path = args[0];
  // A directory, FIFO or device is refused before it is opened for reading,
  // as encrypt and decrypt refuse them; a directory would otherwise throw, a
  // FIFO block. What was checked is what is read, through the same
  // descriptor, into memory: a file larger than any servo's firmware is
  // refused before it is read, or as soon as it has grown past the bound.
  std::string error;
  const auto container = ReadFirmwareInput(path, kMaxFirmwareFileSize, error);
  if (!container) return Fail(error);
  std::string reason;
  const auto text = Decrypt(*container, reason);
  if (!text) return Fail(reason + ": " + Quoted(path));

  const FirmwareImage image = SplitLines(*text);
  PrintSummary(image);
  const std::vector<Refusal> refused = Refusals(image);
  if (refused.empty()) {
    std::cout << "refused lines: none\n";
    return 0;
  }
  std::cout << "refused lines: " << refused.size() << '\n';
  for (const Refusal& r : refused) std::cout << "  line " << r.line << ": " << r.reason << '\n';
  return kExitFailure;
}
