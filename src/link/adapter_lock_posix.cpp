// POSIX: flock on the adapter's device node, or for paths that name no file
// on a file per adapter in the user's folder. The kernel drops the lock with
// the last descriptor, so a process that dies (even by SIGKILL) lets it go;
// the folder's files stay, empty, and are taken again by the next holder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link/adapter_lock.h"

namespace {

std::string Absolute(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? value : "";
}

bool OwnFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == geteuid();
}

}  // namespace

std::string AdapterLock::DefaultFolder() {
  // Every program of this user must find the same folder, whatever its
  // session has set: a terminal over ssh may lack XDG_RUNTIME_DIR while the
  // desktop has it, so the folder systemd makes for the user comes next. A
  // runtime folder that is not ours (sudo -E) is passed over, or we would
  // leave a folder there that its owner could not use.
  const std::string uid = std::to_string(geteuid());
  for (const std::string& runtime : {Absolute("XDG_RUNTIME_DIR"), "/run/user/" + uid})
    if (OwnFolder(runtime)) return runtime + "/servo-programmer";
  // A shared temporary folder: the uid in the name keeps users apart, and
  // Take checks that the folder found there really is this user's.
  std::string temp = Absolute("TMPDIR");
  if (temp.empty()) temp = "/tmp";
  return temp + "/servo-programmer-" + uid;
}

AdapterLock::AdapterLock(std::string folder)
    : folder_(folder.empty() ? DefaultFolder() : std::move(folder)) {}

AdapterLock::~AdapterLock() { Release(); }

bool AdapterLock::Held() const { return fd_ >= 0; }

void AdapterLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool AdapterLock::LocksTheNode(const std::string& devicePath) {
  return !devicePath.empty() && devicePath.front() == '/';
}

namespace {

// Non-blocking: a lock held elsewhere is an answer, not a wait.
int LockNow(int fd) {
  int rc;
  do rc = flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

}  // namespace

AdapterLock::Result AdapterLock::Take(const std::string& devicePath) {
  Release();
  error_.clear();
  return LocksTheNode(devicePath) ? TakeNode(devicePath) : TakeInFolder(devicePath);
}

AdapterLock::Result AdapterLock::TakeNode(const std::string& devicePath) {
  // Read-only is enough for flock and is what the udev rule grants anyway;
  // non-blocking so that whatever sits at the path cannot stall the open.
  const int fd = open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error_ = devicePath + ": " + std::strerror(errno);
    return Result::NodeUnreadable;
  }
  if (const int lockError = LockNow(fd); lockError != 0) {
    close(fd);
    if (lockError == EWOULDBLOCK) return Result::HeldElsewhere;
    error_ = devicePath + ": " + std::strerror(lockError);
    return Result::Failed;
  }
  fd_ = fd;
  return Result::Taken;
}

AdapterLock::Result AdapterLock::TakeInFolder(const std::string& devicePath) {
  auto fail = [this](const std::string& why) {
    error_ = why;
    return Result::Failed;
  };
  if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(folder_ + ": " + std::strerror(errno));
  // Opened without following a link and checked through the descriptor, so
  // what is checked is what the lock file goes into. Nobody else may write
  // to it: they could swap our lock files.
  const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return fail(folder_ + ": " + std::strerror(errno));
  struct stat info {};
  if (fstat(dir, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 022) != 0) {
    close(dir);
    // Someone else made the folder first (a shared temporary folder): say so,
    // or the user only sees an adapter that never opens.
    if (info.st_uid != geteuid())
      return fail("the lock folder " + folder_ + " belongs to another user (user id " +
                  std::to_string(info.st_uid) + "); remove it or set XDG_RUNTIME_DIR");
    return fail(folder_ + " is not a private folder of this user");
  }
  const std::string name = LockName(devicePath);
  const int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  const int openError = errno;
  close(dir);
  if (fd < 0) return fail(folder_ + "/" + name + ": " + std::strerror(openError));
  if (const int lockError = LockNow(fd); lockError != 0) {
    close(fd);
    if (lockError == EWOULDBLOCK) return Result::HeldElsewhere;
    return fail(folder_ + "/" + name + ": " + std::strerror(lockError));
  }
  fd_ = fd;
  return Result::Taken;
}
