#pragma once

// A "tmp" folder of the test's own, made the temporary folder for the
// test's life: the decrypted firmware's temporary files land there, and the
// folder tells whether any was left behind.

#include <filesystem>

#include "update_harness.h"

struct OwnTempFolder {
  OwnTempFolder() { std::filesystem::create_directory(path); }

  FirmwareFiles files;
  std::filesystem::path path = files.Folder() / "tmp";
  ScopedTempFolder scoped{path};
};
