#include "cipher/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>

#include "cipher/utf8_path.h"
#include "cipher/windows_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

OpenedFileHook& Hook() {
  static OpenedFileHook hook;
  return hook;
}

void Opened(const std::string& path) {
  if (Hook()) Hook()(path);
}

constexpr std::size_t kChunk = 64 * 1024;

#if defined(_WIN32)

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() {
    if (*this) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file opened for reading, or an invalid handle with `result` saying why.
// The first handle has no access rights: it reads nothing from a device or a
// pipe, and what it is decides whether the file is opened for reading, which
// happens on that very handle's file (ReOpenFile), not by the name again.
HANDLE OpenForReading(const std::string& path, FileRead& result) {
  std::filesystem::path name;
  try {
    name = Utf8Path(path);
  } catch (const std::exception&) {
    result.reason = SystemErrorText(ERROR_INVALID_NAME);  // not UTF-8
    return INVALID_HANDLE_VALUE;
  }
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result.status = FileRead::Status::NotRegular;
    result.kind = FileKind::Directory;
    return INVALID_HANDLE_VALUE;
  }
  const Handle probe(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!probe) {
    result.reason = SystemErrorText(GetLastError());
    return INVALID_HANDLE_VALUE;
  }
  const DWORD type = GetFileType(probe.get());
  BY_HANDLE_FILE_INFORMATION information{};
  FileKind kind = FileKind::Other;
  if (type == FILE_TYPE_CHAR) kind = FileKind::CharDevice;
  if (type == FILE_TYPE_PIPE) kind = FileKind::Fifo;
  if (type == FILE_TYPE_DISK && GetFileInformationByHandle(probe.get(), &information))
    kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory
                                                                     : FileKind::Regular;
  if (kind != FileKind::Regular) {
    result.status = FileRead::Status::NotRegular;
    result.kind = kind;
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = ReOpenFile(probe.get(), GENERIC_READ, kShareAll, 0);
  if (handle == INVALID_HANDLE_VALUE) result.reason = SystemErrorText(GetLastError());
  return handle;
}

using File = Handle;

std::optional<std::uintmax_t> SizeOf(const File& file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
  return static_cast<std::uintmax_t>(size.QuadPart);
}

// At most count bytes; nullopt when the read failed (LastErrorText says why).
std::optional<std::size_t> ReadSome(const File& file, std::uint8_t* into, std::size_t count) {
  DWORD got = 0;
  if (!ReadFile(file.get(), into, static_cast<DWORD>(count), &got, nullptr)) return std::nullopt;
  return got;
}

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

#else

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The file opened for reading, or -1 with `result` saying why. What the name
// points to is asked first, so that no device or FIFO is opened at all in
// the usual case; what was opened (a FIFO may have been swapped in since,
// and without O_NONBLOCK would block the open) is what counts.
int OpenForReading(const std::string& path, FileRead& result) {
  const auto refuse = [&result](mode_t mode) {
    result.status = FileRead::Status::NotRegular;
    result.kind = FileKindOf(mode);
    return -1;
  };
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    result.reason = std::strerror(errno);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) return refuse(info.st_mode);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.reason = std::strerror(errno);
    return -1;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int reason = errno;
    close(fd);
    if (S_ISREG(info.st_mode)) {
      result.reason = std::strerror(reason);
      return -1;
    }
    return refuse(info.st_mode);
  }
  return fd;
}

using File = Descriptor;

std::optional<std::uintmax_t> SizeOf(const File& file) {
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return std::nullopt;
  return static_cast<std::uintmax_t>(info.st_size);
}

// At most count bytes; nullopt when the read failed (LastErrorText says
// why). Regular files ignore O_NONBLOCK: this waits for the disk as usual.
std::optional<std::size_t> ReadSome(const File& file, std::uint8_t* into, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(file.get(), into, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

std::string LastErrorText() { return std::strerror(errno); }

#endif

// Both platforms: opened and checked once, then sized and read through
// that one handle.
FileRead Run(const std::string& path, bool read, std::uintmax_t limit) {
  FileRead result;
  const File file(OpenForReading(path, result));
  if (!file) return result;
  Opened(path);
  const auto size = SizeOf(file);
  if (!size) {
    result.reason = LastErrorText();
    return result;
  }
  result.size = *size;
  if (!read) {
    result.status = FileRead::Status::Read;
    return result;
  }
  if (result.size > limit) {
    result.status = FileRead::Status::TooLarge;
    return result;
  }
  std::vector<std::uint8_t>& bytes = result.bytes;
  for (;;) {
    const std::size_t room = static_cast<std::size_t>(limit) + 1 - bytes.size();
    const std::size_t at = bytes.size();
    bytes.resize(at + std::min(kChunk, room));
    const auto got = ReadSome(file, bytes.data() + at, bytes.size() - at);
    if (!got) {
      result.status = FileRead::Status::ReadFailed;
      result.reason = LastErrorText();
      bytes.clear();
      return result;
    }
    bytes.resize(at + *got);
    if (*got == 0) break;
    if (bytes.size() > limit) {
      // The size it has now, or at least what came.
      result.status = FileRead::Status::TooLarge;
      result.size = std::max<std::uintmax_t>(SizeOf(file).value_or(0), bytes.size());
      bytes.clear();
      return result;
    }
  }
  result.status = FileRead::Status::Read;
  result.size = bytes.size();
  return result;
}

}  // namespace

std::string NotRegularText(FileKind kind) {
  const char* what = "a special file";
  switch (kind) {
    case FileKind::Regular: return "";
    case FileKind::Directory: what = "a directory"; break;
    case FileKind::Fifo: what = "a FIFO or pipe"; break;
    case FileKind::CharDevice: what = "a character device"; break;
    case FileKind::BlockDevice: what = "a block device"; break;
    case FileKind::Socket: what = "a socket"; break;
    case FileKind::Other: break;
  }
  return std::string("is ") + what + ", not a regular file";
}

#if !defined(_WIN32)
FileKind FileKindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISCHR(mode)) return FileKind::CharDevice;
  if (S_ISBLK(mode)) return FileKind::BlockDevice;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}
#endif

FileRead ReadBoundedFile(const std::string& path, std::uintmax_t limit) {
  return Run(path, true, limit);
}

FileRead CheckRegularFile(const std::string& path) { return Run(path, false, 0); }

OpenedFileHook SetOpenedFileHook(OpenedFileHook hook) {
  return std::exchange(Hook(), std::move(hook));
}
