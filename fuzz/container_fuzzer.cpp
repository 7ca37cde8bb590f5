// The container reader on any file: AESDecFile with the firmware key,
// AESDecMem on the same bytes in memory (which must agree with it), and the
// loader that turns a container into firmware lines through its temporary
// file.
//
// The header is encrypted, so random bytes pass its check about once in
// 65,536 tries. When the first input byte is odd, the next four are taken as
// the stored length and a valid header is made for it: the length checks
// and the block loop then see every length against every file size.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "cipher/txaes.h"
#include "firmware/firmware_key.h"
#include "firmware/firmware_loader.h"
#include "scratch_folder.h"

namespace {

// The loader's temporary folder, empty between runs.
const std::string& TempFolder() {
  static const std::string folder = ScratchPath("tmp");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(TempFolder());
  setenv("TMPDIR", TempFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string source = ScratchPath("in.sfw");
  static const std::string plain = ScratchPath("out.txt");
  const auto key = FirmwareKey();
  TXAes xs1;

  std::vector<std::uint8_t> file;
  if ((data[0] & 1) != 0 && size >= 5) {
    std::uint8_t header[16];
    std::memcpy(header, data + 1, 4);
    std::memset(header + 4, TXAes::kFillerByte, 12);
    file.resize(16);
    xs1.AESEncBlk(header, file.data(), key.data());
    file.insert(file.end(), data + 5, data + size);
  } else {
    file.assign(data + 1, data + size);
  }
  WriteScratchFile(source, file.data(), file.size());

  const int result = xs1.AESDecFile(source.c_str(), plain.c_str(), key.data());
  if (result == 1) {
    // Done means exactly the stored length, and only from a well-formed file.
    std::uint8_t header[16];
    if (file.size() < 16 || file.size() % 16 != 0) std::abort();
    xs1.AESDecBlk(file.data(), header, key.data());
    const std::uint32_t stored = header[0] | header[1] << 8 | header[2] << 16 |
                                 static_cast<std::uint32_t>(header[3]) << 24;
    std::error_code error;
    const auto written = std::filesystem::file_size(plain, error);
    if (error || written != stored || written + 16 > file.size()) std::abort();
  } else if (result != 0 && result != -1 && result != -2 && result != -3) {
    std::abort();
  }

  // The same container from memory: the same result and the same text (0,
  // a write that failed, cannot happen there). A bound below the stored
  // length refuses it before anything is decrypted.
  std::string text;
  const int inMemory = xs1.AESDecMem(file.data(), file.size(), text, key.data(),
                                     std::numeric_limits<std::int32_t>::max());
  if (result != 0 && inMemory != result) std::abort();
  if (inMemory != 1 && !text.empty()) std::abort();
  if (result == 1) {
    std::ifstream written(plain, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(written)),
                               std::istreambuf_iterator<char>());
    if (text != expected) std::abort();
    if (!text.empty()) {
      const auto below = static_cast<std::int32_t>(text.size() - 1);
      if (xs1.AESDecMem(file.data(), file.size(), text, key.data(), below) != -4 || !text.empty())
        std::abort();
    }
  }

  // The loader on the same file: whatever it gives, its temporary file is
  // gone when it returns.
  const auto image = LoadFirmwareImage(xs1, source);
  (void)image;
  if (!std::filesystem::is_empty(TempFolder())) std::abort();
  return 0;
}
