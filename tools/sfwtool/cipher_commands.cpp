// encrypt and decrypt: the file container of the cipher component, with the
// checks the component leaves to its caller so each failure gets its reason.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "cipher/txaes.h"
#include "command.h"
#include "report.h"

namespace {

struct CipherArgs {
  std::vector<std::uint8_t> key;
  std::string in;
  std::string out;
};

// 32, 48 or 64 hex digits; the digit count chooses the key length.
std::optional<std::vector<std::uint8_t>> ParseKey(const std::string& hex) {
  if (hex.size() != 32 && hex.size() != 48 && hex.size() != 64) return std::nullopt;
  std::vector<std::uint8_t> key(hex.size() / 2);
  if (!TXAes::StrToHex(hex.data(), static_cast<int>(hex.size()), key.data(),
                       static_cast<int>(key.size()))) {
    return std::nullopt;
  }
  return key;
}

// [--key HEX] IN OUT, the option anywhere. Reports and returns nullopt on
// bad usage or a bad key.
std::optional<CipherArgs> ParseCipherArgs(const std::string& command,
                                          const std::vector<std::string>& args) {
  const std::string synopsis = "sfwtool " + command + " [--key HEX] IN OUT";
  CipherArgs parsed{std::vector<std::uint8_t>(16, build_settings::kFirmwareKeyByte), {}, {}};
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--key") {
      if (i + 1 == args.size()) {
        FailUsage("--key needs a value; expected " + synopsis);
        return std::nullopt;
      }
      const auto key = ParseKey(args[++i]);
      if (!key) {
        Fail("bad key text: expected 32, 48 or 64 hexadecimal digits");
        return std::nullopt;
      }
      parsed.key = *key;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      FailUsage("unknown option '" + args[i] + "'; expected " + synopsis);
      return std::nullopt;
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.size() != 2) {
    FailUsage("expected " + synopsis);
    return std::nullopt;
  }
  parsed.in = paths[0];
  parsed.out = paths[1];
  return parsed;
}

bool CanOpen(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

// The component reports "cannot open the input" and "cannot create the
// output" with one value, so both are tried here first. `inputMode` is the
// mode the component itself will use. Creating the output here truncates it,
// as the component would.
std::optional<int> CheckFiles(const CipherArgs& args, const char* inputMode) {
  if (!CanOpen(args.in, inputMode)) return Fail("cannot open input " + Quoted(args.in));
  // Opening the output would empty the input before it is read.
  if (SameFile(args.in, args.out)) return Fail("input and output are the same file");
  if (!CanOpen(args.out, "wb")) return Fail("cannot create output " + Quoted(args.out));
  return std::nullopt;
}

// A failed run leaves no output behind that could pass for a result.
int FailAndRemove(const CipherArgs& args, const std::string& reason) {
  std::error_code ignored;
  std::filesystem::remove(args.out, ignored);
  return Fail(reason);
}

TXAes CipherFor(const CipherArgs& args) {
  TXAes cipher;
  cipher.SetKeyLen(static_cast<int>(args.key.size()));
  return cipher;
}

}  // namespace

int RunEncrypt(const std::vector<std::string>& argv) {
  const auto args = ParseCipherArgs("encrypt", argv);
  if (!args) return kExitFailure;
  // The component opens its source for reading and updating.
  if (const auto failed = CheckFiles(*args, "r+b")) return *failed;
  if (!CipherFor(*args).AESEncFile(args->in.c_str(), args->out.c_str(), args->key.data())) {
    // Both files opened a moment ago, so the size limit is what refused it.
    return FailAndRemove(*args, "input is 2 GiB or larger: " + Quoted(args->in));
  }
  return 0;
}

int RunDecrypt(const std::vector<std::string>& argv) {
  const auto args = ParseCipherArgs("decrypt", argv);
  if (!args) return kExitFailure;
  if (const auto failed = CheckFiles(*args, "rb")) return *failed;
  const std::string in = Quoted(args->in);
  switch (CipherFor(*args).AESDecFile(args->in.c_str(), args->out.c_str(), args->key.data())) {
    case 1:
      return 0;
    case -1:
      return FailAndRemove(*args, "wrong key or not a container: " + in);
    case -2:
      return FailAndRemove(
          *args, "size not a multiple of 16 or smaller than the stored length: " + in);
    case -3:
      return FailAndRemove(*args, "container cut short: " + in);
    default:
      return FailAndRemove(*args, "cannot open input or create output");
  }
}
