#pragma once

// Input files of sfwtool: only regular files, checked without blocking and,
// on Windows, without opening a device or pipe for reading (see
// cipher/regular_file.h, which does the opening for both).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Checks that path names a regular file that can be opened for reading, and
// returns its size. A FIFO, pipe, directory or device is refused before it is
// opened for reading, so a FIFO without a writer cannot block and no device
// sees a read. Otherwise sets `error` to "cannot read input 'PATH': REASON"
// and returns nullopt.
std::optional<std::int64_t> CheckInputFile(const std::string& path, std::string& error);

// The whole input, checked as CheckInputFile checks it and read through the
// same descriptor, at most `limit` bytes. A larger file sets `error` to
// "input 'PATH' is N bytes; a firmware file is at most LIMIT bytes".
std::optional<std::vector<std::uint8_t>> ReadFirmwareInput(const std::string& path,
                                                           std::uintmax_t limit,
                                                           std::string& error);
