// Windows: CreateFileW with every kind of sharing, handed to the C runtime
// as a stream.
#include "cipher/shared_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "cipher/utf8_path.h"

namespace {

// The C runtime's errno for the reasons an open fails for.
int ErrnoFor(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EINVAL;
  }
}

}  // namespace

std::FILE* OpenSharedFile(const char* path, const char* mode) {
  const bool write = std::strchr(mode, 'w') != nullptr;
  const bool update = std::strchr(mode, '+') != nullptr;
  if (!write && mode[0] != 'r') {
    errno = EINVAL;  // appending is not needed here
    return nullptr;
  }
  std::filesystem::path name;
  try {
    name = Utf8Path(path);
  } catch (const std::exception&) {
    errno = EINVAL;  // not UTF-8
    return nullptr;
  }
  const DWORD access = write || update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  HANDLE handle = CreateFileW(name.c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoFor(GetLastError());
    return nullptr;
  }
  const int flags = _O_BINARY | (access & GENERIC_WRITE ? _O_RDWR : _O_RDONLY);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
    return nullptr;
  }
  // The descriptor owns the handle from here, the stream the descriptor.
  std::FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) {
    const int reason = errno;
    _close(fd);
    errno = reason;
  }
  return stream;
}
