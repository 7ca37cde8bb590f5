#pragma once

// File names cross the plain C++ libraries as UTF-8 text, on every platform.
// On Linux that is simply the bytes of the name. Windows' narrow file calls
// would read the text in the ANSI code page instead, where "é" comes out
// wrong and most scripts cannot be written at all, so there a name goes
// through this wide path.

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path Utf8Path(std::string_view name) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

// The other way: a path as UTF-8 text.
inline std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}
