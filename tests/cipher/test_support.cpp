/*
 * Byte helpers for the cipher tests: hex text and seeded random data become byte vectors, and
 * files are read or written whole in binary. TempDir creates a unique directory under the system
 * temporary folder and removes it, with everything in it, on destruction. On POSIX, RunInChild
 * forks and runs the callable in the child under an alarm. The child pipes back its return value
 * and errno as two ints, and the parent reads them, reaps the child and turns its wait status into
 * a ChildOutcome.
 */
#include "test_support.h"

#if !defined(_WIN32)
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

Bytes FromHex(std::string_view hex) {
  Bytes out;
  // high holds the first digit of a pair until the second arrives, and is -1 when none is pending;
  // a space may fall inside a pair, so "a 1" gives the single byte 0xA1.
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    int value;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else throw std::invalid_argument("bad hex literal in test");
    if (high < 0) {
      high = value;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | value));
      high = -1;
    }
  }
  // A digit still pending means an odd count of digits, as in "abc".
  if (high >= 0) throw std::invalid_argument("odd hex literal in test");
  return out;
}

Bytes RandomBytes(std::mt19937& rng, std::size_t count) {
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(byte(rng));
  return out;
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Checking only after the write also catches a file that failed to open, since writing to an
  // unopened stream sets failbit.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

#if defined(_WIN32)

// No mkdtemp: a random name, taken only if nobody has it yet.
TempDir::TempDir() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto path = folder / ("cipher_test_" + std::to_string(random()));
    // create_directory returns false when the name already exists, so a taken name is passed over
    // rather than shared; after 16 misses in a row the constructor throws.
    if (std::filesystem::create_directory(path)) {
      path_ = path;
      return;
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

#else

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cipher_test_XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so once it succeeds pattern names the directory
  // it created.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

#endif

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

#if !defined(_WIN32)
ChildOutcome RunInChild(const std::function<int()>& body, unsigned timeoutSeconds) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(channel[0]);
    // The default action of SIGALRM ends the child.
    alarm(timeoutSeconds);
    errno = 0;
    int report[2];
    report[0] = body();
    report[1] = errno;
    const bool sent = write(channel[1], report, sizeof report) == sizeof report;
    _exit(sent ? 0 : 1);
  }
  // Closing the parent's copy of the write end lets read return end of file, instead of blocking,
  // when the child dies without writing.
  close(channel[1]);
  int report[2] = {0, 0};
  const ssize_t got = read(channel[0], report, sizeof report);
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ChildOutcome outcome;
  // Signals are checked before the report, so a child ended by the alarm counts as not finished
  // even if some bytes arrived.
  if (WIFSIGNALED(status)) {
    outcome.how = WTERMSIG(status) == SIGALRM
                      ? "timed out after " + std::to_string(timeoutSeconds) + " s"
                      : "killed by signal " + std::to_string(WTERMSIG(status));
    return outcome;
  }
  if (got != static_cast<ssize_t>(sizeof report)) {
    outcome.how = "ended without a report";
    return outcome;
  }
  outcome.finished = true;
  outcome.value = report[0];
  outcome.error = report[1];
  return outcome;
}
#endif
