#pragma once

// Turns a chosen .sfw file into its lines: decrypted with the firmware key
// into a private temporary file, read back, and the file removed at once.

#include <optional>
#include <string>

#include "cipher/txaes.h"
#include "firmware/firmware_image.h"

// nullopt when the file cannot be decrypted with the firmware key (missing,
// not a container, cut short) or the temporary file cannot be made or read.
// Sets the cipher's key length to 16. The temporary file is gone when this
// returns, whatever happened.
std::optional<FirmwareImage> LoadFirmwareImage(TXAes& xs1, const std::string& path);
