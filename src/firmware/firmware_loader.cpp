#include "firmware/firmware_loader.h"

#include <mutex>
#include <utility>

#include "cipher/regular_file.h"
#include "firmware/firmware_key.h"
#include "firmware/image_check.h"
#include "firmware/private_temp_file.h"

namespace {

FirmwareLoaderHook& LoaderHook() {
  static FirmwareLoaderHook hook;
  return hook;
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
  // The decrypted text, bounded: a file that grew after it was written is
  // not read on without end (on Windows this open grants delete sharing, as
  // the temporary file's own handle needs).
  const FileRead text = ReadBoundedFile(temp->Path(), kMaxFirmwareFileSize);
  if (text.status != FileRead::Status::Read) return std::nullopt;
  return SplitLines(std::string(text.bytes.begin(), text.bytes.end()));
}
