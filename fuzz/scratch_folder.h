#pragma once

// A private folder for the files a fuzz target hands to the code under test,
// made once per process under the temporary folder and removed at exit.

#include <cstddef>
#include <cstdint>
#include <string>

// The folder, with no separator at the end.
const std::string& ScratchFolder();
// ScratchFolder()/name.
std::string ScratchPath(const std::string& name);
// Replaces the file with exactly these bytes; aborts when it cannot, since a
// target that silently tests nothing is worse than one that stops.
void WriteScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size);
