// encrypt and decrypt: the file container of the cipher component, with the
// checks the component leaves to its caller so each failure gets its reason,
// and an output that is replaced only by a complete result.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "build_settings.h"
#include "cipher/txaes.h"
#include "cipher/utf8_path.h"
#include "command.h"
#include "input_file.h"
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
// bad usage, a bad key text included.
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
        FailUsage("bad key text: expected 32, 48 or 64 hexadecimal digits");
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

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  try {
    return std::filesystem::equivalent(Utf8Path(a), Utf8Path(b), error);
  } catch (const std::exception&) {
    return false;  // a name that is not UTF-8 cannot be the other one's
  }
}

// Lets `write` fill a temporary file beside OUT and puts it in OUT's place
// only when it succeeded, so a failure leaves OUT as it was. `write` returns
// "" on success, else the message.
int WriteOutput(const CipherArgs& args,
                const std::function<std::string(const std::string& tempPath)>& write) {
  // Replacing the input with its own result would leave nothing to retry.
  if (SameFile(args.in, args.out)) {
    return Fail("cannot write output " + Quoted(args.out) + ": it is the input file");
  }
  std::string error;
  const auto output = AtomicOutput::Begin(args.out, error);
  if (!output) return Fail(error);
  error = write(output->TempPath());
  if (!error.empty()) return Fail(error);
  if (!output->Commit(error)) return Fail(error);
  return 0;
}

TXAes CipherFor(const CipherArgs& args) {
  TXAes cipher;
  cipher.SetKeyLen(static_cast<int>(args.key.size()));
  return cipher;
}

}  // namespace

int RunEncrypt(const std::vector<std::string>& argv) {
  const auto args = ParseCipherArgs("encrypt", argv);
  if (!args) return kExitUsage;
  const std::string in = Quoted(args->in);
  std::string error;
  const auto size = CheckInputFile(args->in, error);
  if (!size) return Fail(error);
  if (*size > std::numeric_limits<std::int32_t>::max()) {
    return Fail("cannot encrypt " + in +
                ": it is 2 GiB or larger, and a container holds less than 2 GiB");
  }
  return WriteOutput(*args, [&](const std::string& tempPath) -> std::string {
    errno = 0;
    if (CipherFor(*args).AESEncFile(args->in.c_str(), tempPath.c_str(), args->key.data())) {
      return "";
    }
    if (errno == 0) return "cannot encrypt " + in + ": it changed while it was read";
    return "cannot encrypt " + in + " into " + Quoted(args->out) + ": " + std::strerror(errno);
  });
}

int RunDecrypt(const std::vector<std::string>& argv) {
  const auto args = ParseCipherArgs("decrypt", argv);
  if (!args) return kExitUsage;
  const std::string in = Quoted(args->in);
  std::string error;
  if (!CheckInputFile(args->in, error)) return Fail(error);
  return WriteOutput(*args, [&](const std::string& tempPath) -> std::string {
    errno = 0;
    const int result =
        CipherFor(*args).AESDecFile(args->in.c_str(), tempPath.c_str(), args->key.data());
    switch (result) {
      case 1:
        return "";
      case -1:
        return "cannot decrypt " + in + ": wrong key, not a container, or a damaged header";
      case -2:
        return "cannot decrypt " + in +
               ": size not a multiple of 16 or smaller than the stored length";
      case -3:
        return "cannot decrypt " + in + ": container cut short";
      default:
        return "cannot decrypt " + in + " into " + Quoted(args->out) + ": " +
               std::strerror(errno);
    }
  });
}
