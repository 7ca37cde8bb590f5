/*
 * Turns the regular-file check and the bounded read into a value or a one-line message for
 * sfwtool's commands. CheckInputFile only checks and returns the size, while ReadFirmwareInput
 * reads at most `limit` bytes into memory. Both word their refusals through CannotRead.
 */
#include "input_file.h"

#include <utility>

#include "cipher/regular_file.h"
#include "report.h"

namespace {

std::string CannotRead(const std::string& path, const FileRead& file) {
  // A non-regular input is named by its kind; any other failure keeps the reason the check gave.
  const std::string reason =
      file.status == FileRead::Status::NotRegular ? NotRegularText(file.kind) : file.reason;
  return "cannot read input " + Quoted(path) + ": " + reason;
}

}  // namespace

std::optional<std::int64_t> CheckInputFile(const std::string& path, std::string& error) {
  const FileRead file = CheckRegularFile(path);
  if (file.status != FileRead::Status::Read) {
    error = CannotRead(path, file);
    return std::nullopt;
  }
  // Encrypt uses this size to refuse inputs of 2 GiB or more before any output is begun.
  return static_cast<std::int64_t>(file.size);
}

std::optional<std::vector<std::uint8_t>> ReadFirmwareInput(const std::string& path,
                                                           std::uintmax_t limit,
                                                           std::string& error) {
  FileRead file = ReadBoundedFile(path, limit);
  if (file.status == FileRead::Status::Read) return std::move(file.bytes);
  // An oversized input gets its own message with both sizes, not the generic "cannot read" one.
  if (file.status == FileRead::Status::TooLarge) {
    error = "input " + Quoted(path) + " is " + std::to_string(file.size) +
            " bytes; a firmware file is at most " + std::to_string(limit) + " bytes";
  } else {
    error = CannotRead(path, file);
  }
  return std::nullopt;
}
