#include <cstdint>
#include <cstdio>

#include "link/adapter_lock.h"

std::string AdapterLock::LockName(const std::string& devicePath) {
  // FNV-1a: stable across runs and platforms, unlike std::hash.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : devicePath) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // Long enough to recognise the adapter, short enough for any file system.
  constexpr std::size_t kReadableLength = 64;
  std::string readable;
  for (const char c : devicePath.substr(0, kReadableLength)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    readable.push_back(plain ? c : '_');
  }
  return "adapter-" + std::string(hex) + "-" + readable + ".lock";
}
