#pragma once

// Input files taken whole into memory, looked at and read through one
// descriptor. Whatever the name points to after the check (a FIFO, a
// device, a larger file swapped in) is never what gets read: the check is
// made on the open descriptor, and no more than the limit and one byte is
// ever read. A FIFO or a device is refused before it is opened for reading
// (on Windows it is opened with no access rights to ask what it is), so a
// FIFO without a writer cannot block and no device sees a read.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/types.h>
#endif

enum class FileKind { Regular, Directory, Fifo, CharDevice, BlockDevice, Socket, Other };

// "is a directory, not a regular file" and the like; "" for a regular file.
std::string NotRegularText(FileKind kind);

#if !defined(_WIN32)
// What a stat mode says the file is (a symbolic link is Other).
FileKind FileKindOf(mode_t mode);
#endif

struct FileRead {
  enum class Status { Read, CannotOpen, NotRegular, TooLarge, ReadFailed };
  Status status = Status::CannotOpen;
  std::vector<std::uint8_t> bytes;  // Read: the whole file
  // Read: the file's size (for ReadBoundedFile, bytes.size()). TooLarge: the
  // size the file had, or at least the bytes that came, above the limit.
  std::uintmax_t size = 0;
  FileKind kind = FileKind::Regular;  // NotRegular: what it is
  std::string reason;                 // CannotOpen, ReadFailed: the system's words
};

// The whole file at path (UTF-8), at most `limit` bytes. A file whose size
// is above the limit is refused before it is read; one that grows while it
// is read is refused when the byte after the limit comes.
FileRead ReadBoundedFile(const std::string& path, std::uintmax_t limit);

// The same checks without reading: Read and the size when path is a regular
// file that can be opened for reading.
FileRead CheckRegularFile(const std::string& path);

// For tests: runs once the file is open and found regular, before its size
// is taken and it is read; the name may be given to another file meanwhile.
// Returns the hook it replaces; an empty one does nothing.
using OpenedFileHook = std::function<void(const std::string& path)>;
OpenedFileHook SetOpenedFileHook(OpenedFileHook hook);
