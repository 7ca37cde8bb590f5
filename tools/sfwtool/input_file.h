#pragma once

// Input files of sfwtool: only regular files, checked without blocking.

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// "is a directory, not a regular file" and the like, for a file that is not
// a regular file; "" for one that is.
std::string NotRegularReason(mode_t mode);

// Checks that path names a regular file that can be opened for reading, and
// returns its size. A FIFO, pipe, directory or device is refused before it is
// opened, so a FIFO without a writer cannot block and no device sees an
// open. Otherwise sets `error` to "cannot read input 'PATH': REASON" and
// returns nullopt.
std::optional<std::int64_t> CheckInputFile(const std::string& path, std::string& error);

// Opens path (UTF-8) for reading in binary mode, by its wide name on
// Windows so that any name the command line can carry opens; nullptr with
// errno set when it cannot.
std::FILE* OpenInputStream(const std::string& path);
