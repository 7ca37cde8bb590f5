#include "firmware/firmware_loader.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "cipher/utf8_path.h"
#include "firmware/firmware_key.h"
#include "firmware/image_check.h"
#include "firmware/private_temp_file.h"

namespace {

FirmwareLoaderHook& LoaderHook() {
  static FirmwareLoaderHook hook;
  return hook;
}

// The decrypted text, at most limit bytes: a file that grew after its size
// was checked is not read on without end.
std::optional<std::string> ReadText(const std::string& path, std::uintmax_t limit) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::uintmax_t> OversizedFirmwareFile(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(Utf8Path(path), error);
  if (error || size <= kMaxFirmwareFileSize) return std::nullopt;
  return size;
}

FirmwareLoaderHook SetFirmwareLoaderHook(FirmwareLoaderHook hook) {
  return std::exchange(LoaderHook(), std::move(hook));
}

std::optional<FirmwareImage> LoadFirmwareImage(TXAes& xs1, const std::string& path) {
  // Before the temporary file exists: a file too large for any servo is
  // never decrypted.
  if (OversizedFirmwareFile(path)) return std::nullopt;
  const auto temp = PrivateTempFile::Create();
  if (!temp) return std::nullopt;
  auto key = FirmwareKey();
  xs1.SetKeyLen(kFirmwareKeyLength);
  const int decrypted = xs1.AESDecFile(path.c_str(), temp->Path().c_str(), key.data());
  key.fill(0);
  if (decrypted != 1) return std::nullopt;
  if (LoaderHook()) LoaderHook()(temp->Path());
  const auto text = ReadText(temp->Path(), kMaxFirmwareFileSize);
  if (!text) return std::nullopt;
  return SplitLines(*text);
}
