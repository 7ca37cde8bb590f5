#include "firmware/private_temp_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "cipher/utf8_path.h"
#else
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

std::filesystem::path TempFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return {};
  return folder;
}

}  // namespace

#if defined(_WIN32)

// The user's own temporary folder; a random name, created only if it does
// not exist yet, readable and writable by the owner.
std::unique_ptr<PrivateTempFile> PrivateTempFile::Create() {
  const std::filesystem::path folder = TempFolder();
  if (folder.empty()) return nullptr;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "sfw%08x%08x.tmp", random(), random());
    const std::filesystem::path path = folder / name;
    int fd = -1;
    const errno_t failed = _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY,
                                     _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (failed == 0) {
      _close(fd);
      // A user's temporary folder may have any letters in its name.
      return std::unique_ptr<PrivateTempFile>(new PrivateTempFile(Utf8Name(path)));
    }
    if (failed != EEXIST) return nullptr;
  }
  return nullptr;
}

#else

// mkstemp creates the file with O_EXCL and mode 0600.
std::unique_ptr<PrivateTempFile> PrivateTempFile::Create() {
  const std::filesystem::path folder = TempFolder();
  if (folder.empty()) return nullptr;
  std::string pattern = (folder / "sfw-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  close(fd);
  return std::unique_ptr<PrivateTempFile>(new PrivateTempFile(pattern));
}

#endif

PrivateTempFile::~PrivateTempFile() {
  std::error_code ignored;
#if defined(_WIN32)
  std::filesystem::remove(Utf8Path(path_), ignored);
#else
  std::filesystem::remove(path_, ignored);
#endif
}
