#include "firmware/firmware_loader.h"

#include <fstream>
#include <iterator>

#include "cipher/utf8_path.h"
#include "firmware/firmware_key.h"
#include "firmware/private_temp_file.h"

std::optional<FirmwareImage> LoadFirmwareImage(TXAes& xs1, const std::string& path) {
  const auto temp = PrivateTempFile::Create();
  if (!temp) return std::nullopt;
  auto key = FirmwareKey();
  xs1.SetKeyLen(kFirmwareKeyLength);
  const int decrypted = xs1.AESDecFile(path.c_str(), temp->Path().c_str(), key.data());
  key.fill(0);
  if (decrypted != 1) return std::nullopt;
  std::ifstream in(Utf8Path(temp->Path()), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return SplitLines(text);
}
