#include "firmware/firmware_loader.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "cipher/regular_file.h"
#include "firmware/firmware_key.h"
#include "firmware/image_check.h"
#include "firmware/private_temp_file.h"

#if defined(_WIN32)
#include "cipher/shared_file.h"
#endif

namespace {

FirmwareLoaderHook& LoaderHook() {
  static FirmwareLoaderHook hook;
  return hook;
}

// The decrypted text, at most limit bytes: a file that grew after it was
// written is not read on without end. On Windows the temporary file is
// open with delete sharing, which this open must grant too.
std::optional<std::string> ReadText(const std::string& path, std::uintmax_t limit) {
#if defined(_WIN32)
  std::FILE* in = OpenSharedFile(path.c_str(), "rb");
#else
  std::FILE* in = std::fopen(path.c_str(), "rb");
#endif
  if (in == nullptr) return std::nullopt;
  std::string text;
  char chunk[4096];
  std::size_t got = 0;
  bool tooLong = false;
  while (!tooLong && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
    text.append(chunk, got);
    tooLong = text.size() > limit;
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (tooLong || failed) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::uintmax_t> OversizedFirmwareFile(const std::string& path) {
  // Asked of the open file, not of the name; the loader reads it again
  // through a descriptor of its own and checks it there once more.
  const FileRead file = CheckRegularFile(path);
  if (file.status != FileRead::Status::Read || file.size <= kMaxFirmwareFileSize)
    return std::nullopt;
  return file.size;
}

FirmwareLoaderHook SetFirmwareLoaderHook(FirmwareLoaderHook hook) {
  return std::exchange(LoaderHook(), std::move(hook));
}

std::optional<FirmwareImage> LoadFirmwareImage(TXAes& xs1, const std::string& path) {
  // Before the temporary file exists, and through one descriptor: the file
  // is read into memory only when it is a regular file within the bound,
  // and what is decrypted is what was checked, whatever the name points to
  // meanwhile.
  const FileRead container = ReadBoundedFile(path, kMaxFirmwareFileSize);
  if (container.status != FileRead::Status::Read) return std::nullopt;
  // One decryption at a time: the temporary files' bookkeeping (a few slots
  // a signal handler reads) is not for several threads, and updates that
  // run side by side (servoctl gang) each load their file.
  static std::mutex oneAtATime;
  const std::lock_guard lock(oneAtATime);
  const auto temp = PrivateTempFile::Create();
  if (!temp) return std::nullopt;
  auto key = FirmwareKey();
  xs1.SetKeyLen(kFirmwareKeyLength);
  const int decrypted = xs1.AESDecMem(container.bytes.data(), container.bytes.size(),
                                      temp->Path().c_str(), key.data(), kMaxFirmwareTextSize);
  key.fill(0);
  if (decrypted != 1) return std::nullopt;
  if (LoaderHook()) LoaderHook()(temp->Path());
  const auto text = ReadText(temp->Path(), kMaxFirmwareFileSize);
  if (!text) return std::nullopt;
  return SplitLines(*text);
}
