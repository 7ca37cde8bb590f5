#pragma once

// Turns a chosen .sfw file into its lines: decrypted with the firmware key
// into a private temporary file, read back, and the file removed at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cipher/txaes.h"
#include "firmware/firmware_image.h"
#include "firmware/image_check.h"

// nullopt when the file is not a regular file, is larger than
// kMaxFirmwareFileSize (image_check.h), cannot be decrypted with the
// firmware key (missing, not a container, cut short) or the temporary file
// cannot be made or read. The file is opened once and read through that one
// descriptor, at most the bound and one byte. Sets the cipher's key length
// to 16. The temporary file is gone when this returns or throws, whatever
// happened.
// Threads may call it at once; their decryptions take turns.
std::optional<FirmwareImage> LoadFirmwareImage(TXAes& xs1, const std::string& path);

// The size of the file at path when it is larger than kMaxFirmwareFileSize,
// taken from the opened file; nullopt when it is not, or when it is no
// regular file or cannot be opened (the load then fails on its own). Front
// ends name the size to the user before they start; the load checks again.
std::optional<std::uintmax_t> OversizedFirmwareFile(const std::string& path);

// For tests: runs with the temporary file's path once the text is decrypted
// into it, before it is read back; it may throw. An empty hook (the default)
// does nothing. Returns the hook it replaces.
using FirmwareLoaderHook = std::function<void(const std::string& temporaryPath)>;
FirmwareLoaderHook SetFirmwareLoaderHook(FirmwareLoaderHook hook);
