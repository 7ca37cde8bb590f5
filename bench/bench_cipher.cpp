// CBC throughput of TXAes against OpenSSL's EVP interface on the same data,
// and the speed of decrypting a firmware-sized container from disk.
//
// OpenSSL picks its AES code from the CPU. For the like-for-like comparison
// with our table-driven code run with
//   OPENSSL_ia32cap="~0x200020200000000"
// which hides AES-NI, SSSE3 (vector-permute AES) and PCLMULQDQ from it.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cipher/txaes.h"
#include "ratio_reporter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBufferSize = 16u << 20;
constexpr std::size_t kFileSize = 1u << 20;

Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(byte(rng));
  return out;
}

const Bytes kKey = RandomBytes(16, 1);
const Bytes kIv = RandomBytes(16, 2);

// Our buffer functions rebuild the key schedule on every call; so does this
// one, to keep the comparison fair (the cost is nothing against 16 MiB).
void OpensslCbc(bool encrypt, const Bytes& in, Bytes& out) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  int written = 0;
  int finalWritten = 0;
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, kKey.data(), kIv.data(),
                        encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) !=
          1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
    std::abort();
  }
}

void OursCbc(bool encrypt, const Bytes& in, Bytes& out) {
  TXAes aes;
  const auto length = static_cast<unsigned int>(in.size());
  const bool ok = encrypt ? aes.AESEncBuf(in.data(), length, out.data(), kKey.data(), kIv.data())
                          : aes.AESDecBuf(in.data(), length, out.data(), kKey.data(), kIv.data());
  if (!ok) std::abort();
}

void Cbc(benchmark::State& state, bool encrypt, void (*run)(bool, const Bytes&, Bytes&)) {
  const Bytes in = RandomBytes(kBufferSize, 3);
  Bytes out(kBufferSize);
  for (auto _ : state) {
    run(encrypt, in, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferSize));
}

// A scratch folder for the container and its plain output, removed at exit.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_cipher_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Real time: the reads and writes count as much as the arithmetic.
void DecryptFile(benchmark::State& state) {
  ScratchDir dir;
  const std::string plain = dir.File("plain.bin");
  const std::string container = dir.File("firmware.sfw");
  const std::string out = dir.File("out.bin");
  {
    const Bytes data = RandomBytes(kFileSize, 4);
    std::FILE* file = std::fopen(plain.c_str(), "wb");
    if (file == nullptr || std::fwrite(data.data(), 1, data.size(), file) != data.size()) {
      std::abort();
    }
    std::fclose(file);
  }
  TXAes aes;
  if (!aes.AESEncFile(plain.c_str(), container.c_str(), kKey.data())) std::abort();
  for (auto _ : state) {
    if (aes.AESDecFile(container.c_str(), out.c_str(), kKey.data()) != 1) std::abort();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void PrintRatio(const RatioReporter& reporter, const std::string& operation) {
  const auto ours = reporter.BytesPerSecond(operation + "/ours");
  const auto openssl = reporter.BytesPerSecond(operation + "/openssl");
  if (!ours || !openssl || *openssl <= 0) return;  // filtered out or failed
  std::printf("RATIO %s %.3f\n", operation.c_str(), *ours / *openssl);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("cbc-encrypt/ours", Cbc, true, OursCbc);
  benchmark::RegisterBenchmark("cbc-encrypt/openssl", Cbc, true, OpensslCbc);
  benchmark::RegisterBenchmark("cbc-decrypt/ours", Cbc, false, OursCbc);
  benchmark::RegisterBenchmark("cbc-decrypt/openssl", Cbc, false, OpensslCbc);
  benchmark::RegisterBenchmark("file-decrypt/1MiB", DecryptFile)->UseRealTime();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* cap = std::getenv("OPENSSL_ia32cap");
  std::printf("OPENSSL_ia32cap=%s\n", cap != nullptr ? cap : "(unset)");

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fflush(stdout);
  PrintRatio(reporter, "cbc-encrypt");
  PrintRatio(reporter, "cbc-decrypt");
  return 0;
}
