// Windows: the new content goes into a file beside OUT, which then takes
// OUT's place with ReplaceFileW (an existing file keeps its attributes and
// access rights, as a replaced file keeps its mode elsewhere) or MoveFileExW
// (a new output, or a symbolic link, which is replaced and not followed).
#include "atomic_output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <random>
#include <utility>

#include "cipher/windows_text.h"
#include "report.h"

namespace {

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

// "" for a regular file; the reason otherwise. The handle is opened for no
// access at all, which reads nothing from a device.
std::string NotRegularOutput(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return "is a directory, not a regular file";
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (type == FILE_TYPE_CHAR) return "is a character device, not a regular file";
  if (type == FILE_TYPE_PIPE) return "is a FIFO or pipe, not a regular file";
  return "";
}

}  // namespace

std::unique_ptr<AtomicOutput> AtomicOutput::Begin(const std::string& path, std::string& error) {
  const std::string output = "output " + Quoted(path);
  const std::wstring wide = WidenUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES || wide.rfind(L"\\\\.\\", 0) == 0) {
    if (const std::string reason = NotRegularOutput(wide); !reason.empty()) {
      error = "cannot write " + output + ": " + reason;
      return nullptr;
    }
  } else if (const DWORD code = GetLastError();
             code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
    error = "cannot write " + output + ": " + SystemErrorText(code);
    return nullptr;
  }

  // Beside the output, so that it replaces the output on the same volume.
  std::wstring folder = wide;
  const std::size_t slash = folder.find_last_of(L"\\/:");
  folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[32];
    swprintf(name, 32, L".sfwtool-%08x", static_cast<unsigned>(random()));
    const std::wstring tempWide = folder + name;
    // Others may open it by name while it is filled, never delete it.
    HANDLE handle = CreateFileW(tempWide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      error = "cannot create a temporary file beside " + output + ": " + LastErrorText();
      return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      DeleteFileW(tempWide.c_str());
      error = "cannot create a temporary file beside " + output + ": too many open files";
      return nullptr;
    }
    return std::unique_ptr<AtomicOutput>(new AtomicOutput(path, NarrowToUtf8(tempWide), fd, 0));
  }
  error = "cannot create a temporary file beside " + output + ": every name tried is taken";
  return nullptr;
}

AtomicOutput::~AtomicOutput() {
  if (fd_ >= 0) _close(fd_);
  if (!committed_) DeleteFileW(WidenUtf8(tempPath_).c_str());
}

bool AtomicOutput::Commit(std::string& error) {
  const std::string output = "output " + Quoted(path_);
  // Some volumes report a full disk or a write error only here.
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)))) {
    error = "cannot write " + output + ": " + LastErrorText();
    return false;
  }
  _close(std::exchange(fd_, -1));
  const std::wstring temp = WidenUtf8(tempPath_);
  const std::wstring wide = WidenUtf8(path_);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  bool replaced = false;
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    replaced = ReplaceFileW(wide.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                            nullptr, nullptr) != 0;
    // When it fails, OUT may have gone meanwhile; the temporary file is still
    // there under its name, and a plain move puts it in place.
  }
  if (!replaced &&
      !MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = "cannot replace " + output + ": " + LastErrorText();
    return false;
  }
  committed_ = true;
  return true;
}
