#include "input_file.h"

#include <sys/stat.h>

#include <utility>

#include "cipher/regular_file.h"
#include "report.h"

// What MinGW's headers may lack of the POSIX names; Windows has no block
// devices or sockets among files.
#ifndef S_ISREG
#define S_ISREG(mode) (((mode) & _S_IFMT) == _S_IFREG)
#endif
#ifndef S_ISDIR
#define S_ISDIR(mode) (((mode) & _S_IFMT) == _S_IFDIR)
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(mode) (((mode) & _S_IFMT) == _S_IFIFO)
#endif
#ifndef S_ISCHR
#define S_ISCHR(mode) (((mode) & _S_IFMT) == _S_IFCHR)
#endif
#ifndef S_ISBLK
#define S_ISBLK(mode) false
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) false
#endif

std::string NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return "";
  FileKind kind = FileKind::Other;
  if (S_ISDIR(mode)) kind = FileKind::Directory;
  if (S_ISFIFO(mode)) kind = FileKind::Fifo;
  if (S_ISCHR(mode)) kind = FileKind::CharDevice;
  if (S_ISBLK(mode)) kind = FileKind::BlockDevice;
  if (S_ISSOCK(mode)) kind = FileKind::Socket;
  return NotRegularText(kind);
}

namespace {

std::string CannotRead(const std::string& path, const FileRead& file) {
  const std::string reason =
      file.status == FileRead::Status::NotRegular ? NotRegularText(file.kind) : file.reason;
  return "cannot read input " + Quoted(path) + ": " + reason;
}

}  // namespace

std::optional<std::int64_t> CheckInputFile(const std::string& path, std::string& error) {
  const FileRead file = CheckRegularFile(path);
  if (file.status != FileRead::Status::Read) {
    error = CannotRead(path, file);
    return std::nullopt;
  }
  return static_cast<std::int64_t>(file.size);
}

std::optional<std::vector<std::uint8_t>> ReadFirmwareInput(const std::string& path,
                                                           std::uintmax_t limit,
                                                           std::string& error) {
  FileRead file = ReadBoundedFile(path, limit);
  if (file.status == FileRead::Status::Read) return std::move(file.bytes);
  if (file.status == FileRead::Status::TooLarge) {
    error = "input " + Quoted(path) + " is " + std::to_string(file.size) +
            " bytes; a firmware file is at most " + std::to_string(limit) + " bytes";
  } else {
    error = CannotRead(path, file);
  }
  return std::nullopt;
}
