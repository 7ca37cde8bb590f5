#pragma once

// Turns a chosen .sfw file into its lines: decrypted with the firmware key
// into a private temporary file, read back, and the file removed at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cipher/txaes.h"
#include "firmware/firmware_image.h"

// nullopt when the file is larger than kMaxFirmwareFileSize (image_check.h),
// cannot be decrypted with the firmware key (missing, not a container, cut
// short) or the temporary file cannot be made or read. Sets the cipher's key
// length to 16. The temporary file is gone when this returns or throws,
// whatever happened.
std::optional<FirmwareImage> LoadFirmwareImage(TXAes& xs1, const std::string& path);

// The size of the file at path when it is larger than kMaxFirmwareFileSize;
// nullopt when it is not, or when its size cannot be taken (the decryption
// then fails on its own). Front ends name the size to the user.
std::optional<std::uintmax_t> OversizedFirmwareFile(const std::string& path);

// For tests: runs with the temporary file's path once the text is decrypted
// into it, before it is read back; it may throw. An empty hook (the default)
// does nothing. Returns the hook it replaces.
using FirmwareLoaderHook = std::function<void(const std::string& temporaryPath)>;
FirmwareLoaderHook SetFirmwareLoaderHook(FirmwareLoaderHook hook);
