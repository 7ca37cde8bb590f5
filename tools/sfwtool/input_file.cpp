#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "report.h"

std::string NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return "";
  const char* kind = "a special file";
  if (S_ISDIR(mode)) kind = "a directory";
  if (S_ISFIFO(mode)) kind = "a FIFO or pipe";
  if (S_ISCHR(mode)) kind = "a character device";
  if (S_ISBLK(mode)) kind = "a block device";
  if (S_ISSOCK(mode)) kind = "a socket";
  return std::string("is ") + kind + ", not a regular file";
}

std::optional<std::int64_t> CheckInputFile(const std::string& path, std::string& error) {
  const std::string cannotRead = "cannot read input " + Quoted(path) + ": ";
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = cannotRead + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = cannotRead + NotRegularReason(info.st_mode);
    return std::nullopt;
  }
  // Opened once here, for reading as every command reads it, so that a
  // refusal carries the system's reason. O_NONBLOCK keeps a FIFO swapped in
  // since the check above from blocking; fstat then sees what was opened.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = cannotRead + std::strerror(errno);
    return std::nullopt;
  }
  const bool statted = fstat(fd, &info) == 0;
  const int statError = errno;
  close(fd);
  if (!statted) {
    error = cannotRead + std::strerror(statError);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = cannotRead + NotRegularReason(info.st_mode);
    return std::nullopt;
  }
  return static_cast<std::int64_t>(info.st_size);
}

std::FILE* OpenInputStream(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
