#pragma once

// Files, hex literals and random data for the cipher tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// "00 11aa..." to bytes; spaces are skipped. Aborts the test run on a typo.
Bytes FromHex(std::string_view hex);

Bytes RandomBytes(std::mt19937& rng, std::size_t count);

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// A fresh directory under the system's temporary folder, unique per
// instance, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

#if !defined(_WIN32)
// What a forked child reported back.
struct ChildOutcome {
  bool finished = false;  // false: killed (the time limit) or crashed
  int value = 0;          // what the body returned
  int error = 0;          // errno right after the body returned
  std::string how;        // for a child that did not finish
};

// Runs body in a forked child that is killed after timeoutSeconds, so a call
// that blocks (a FIFO) fails the test instead of hanging it. The child may
// change its own limits (file size) without touching the test process.
ChildOutcome RunInChild(const std::function<int()>& body, unsigned timeoutSeconds = 10);
#endif
