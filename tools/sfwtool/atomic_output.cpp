#include "atomic_output.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "cipher/regular_file.h"
#include "report.h"

namespace {

// What a newly created file gets, as open(2) with 0666 would give it.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<AtomicOutput> AtomicOutput::Begin(const std::string& path, std::string& error) {
  const std::string output = "output " + Quoted(path);
  // lstat, not stat: a link is replaced, never followed.
  struct stat info {};
  mode_t mode = 0;
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode)) {
      mode = info.st_mode & 0777;  // a replaced file keeps its permissions
    } else if (S_ISLNK(info.st_mode)) {
      mode = NewFileMode();
    } else {
      error = "cannot write " + output + ": " + NotRegularText(FileKindOf(info.st_mode));
      return nullptr;
    }
  } else if (errno == ENOENT) {
    mode = NewFileMode();
  } else {
    error = "cannot write " + output + ": " + std::strerror(errno);
    return nullptr;
  }

  // Beside the output, so the final rename stays on one file system.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::string tempPath = (folder / ".sfwtool-XXXXXX").string();
  // mkstemp creates the file exclusively with mode 0600.
  const int fd = mkstemp(tempPath.data());
  if (fd < 0) {
    error = "cannot create a temporary file beside " + output + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<AtomicOutput>(new AtomicOutput(path, std::move(tempPath), fd, mode));
}

AtomicOutput::~AtomicOutput() {
  if (fd_ >= 0) close(fd_);
  if (!committed_) unlink(tempPath_.c_str());
}

bool AtomicOutput::Commit(std::string& error) {
  const std::string output = "output " + Quoted(path_);
  // Some file systems report a full disk or a write error only here.
  if (fsync(fd_) != 0) {
    error = "cannot write " + output + ": " + std::strerror(errno);
    return false;
  }
  // Best effort: a file system that cannot store the mode (FAT) keeps the
  // temporary file's owner-only one, which loses nothing.
  static_cast<void>(fchmod(fd_, mode_));
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0) {
    error = "cannot write " + output + ": " + std::strerror(errno);
    return false;
  }
  if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    error = "cannot replace " + output + ": " + std::strerror(errno);
    return false;
  }
  committed_ = true;
  return true;
}
