// Windows: the input is looked at by its UTF-16 name. A directory, a device
// (CON, NUL, COM1) or a pipe is refused before any byte is read from it.
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

#include "input_file.h"
#include "report.h"
#include "windows_text.h"

std::string NotRegularReason(mode_t mode) {
  if ((mode & _S_IFMT) == _S_IFREG) return "";
  const char* kind = "a special file";
  if ((mode & _S_IFMT) == _S_IFDIR) kind = "a directory";
  if ((mode & _S_IFMT) == _S_IFIFO) kind = "a FIFO or pipe";
  if ((mode & _S_IFMT) == _S_IFCHR) kind = "a character device";
  return std::string("is ") + kind + ", not a regular file";
}

std::optional<std::int64_t> CheckInputFile(const std::string& path, std::string& error) {
  const std::string cannotRead = "cannot read input " + Quoted(path) + ": ";
  const std::wstring wide = WidenUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = cannotRead + NotRegularReason(_S_IFDIR);
    return std::nullopt;
  }
  // Opened once here, for reading as every command reads it, so that a
  // refusal carries the system's reason; the handle then tells what it is.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = cannotRead + SystemErrorText(GetLastError());
    return std::nullopt;
  }
  const DWORD type = GetFileType(handle);
  LARGE_INTEGER size{};
  const bool sized = type == FILE_TYPE_DISK && GetFileSizeEx(handle, &size);
  const DWORD sizeError = GetLastError();
  CloseHandle(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    error = cannotRead + NotRegularReason(type == FILE_TYPE_CHAR ? _S_IFCHR : _S_IFIFO);
    return std::nullopt;
  }
  if (!sized) {
    error = cannotRead + SystemErrorText(sizeError);
    return std::nullopt;
  }
  return static_cast<std::int64_t>(size.QuadPart);
}

std::FILE* OpenInputStream(const std::string& path) {
  return _wfopen(WidenUtf8(path).c_str(), L"rb");
}
