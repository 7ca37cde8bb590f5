// TXAes: the whole-file container. One 16-byte block per read and per write;
// the C runtime's stream buffering does the batching.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "cipher/txaes.h"

namespace {

// The last header written or read by AESEncFile or AESDecFile, shared by all
// instances. Not guarded: the two file operations run on the UI thread only
// and never overlap.
std::uint8_t g_header[16];

// Full 64-bit size of a stream, its position restored. The container header
// holds a 32-bit length, but the file operations must still see the real
// size of a larger file to refuse it.
std::int64_t StreamSize(std::FILE* stream) {
#if defined(_WIN32)
  const std::int64_t position = _ftelli64(stream);
  _fseeki64(stream, 0, SEEK_END);
  const std::int64_t size = _ftelli64(stream);
  _fseeki64(stream, position, SEEK_SET);
#else
  const std::int64_t position = ftello(stream);
  fseeko(stream, 0, SEEK_END);
  const std::int64_t size = ftello(stream);
  fseeko(stream, position, SEEK_SET);
#endif
  return size;
}

void StoreLe32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t LoadLe32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return static_cast<std::int32_t>(v);
}

// Read errors in the writer are not checked: the length to read was taken
// from the same stream a moment before.
void ReadUnchecked(std::uint8_t* block, std::size_t count, std::FILE* stream) {
  const std::size_t got = std::fread(block, 1, count, stream);
  static_cast<void>(got);
}

}  // namespace

std::int32_t TXAes::GetFileSize(std::FILE* stream) {
  const std::int64_t size = StreamSize(stream);
  if (size > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(size);
}

bool TXAes::AESEncFile(const char* srcPath, const char* dstPath,
                       const std::uint8_t* key) const {
  std::FILE* src = std::fopen(srcPath, "r+b");
  if (src == nullptr) return false;
  const std::int64_t size = StreamSize(src);
  if (size > std::numeric_limits<std::int32_t>::max()) {
    std::fclose(src);
    return false;
  }
  std::FILE* dst = std::fopen(dstPath, "w+b");
  if (dst == nullptr) {
    std::fclose(src);
    return false;
  }

  aes_ctx ctx;
  aes_enc_key(key, static_cast<unsigned int>(KeyLen()), ctx);

  const auto n = static_cast<std::int32_t>(size);
  StoreLe32(g_header, n);
  std::memset(g_header + 4, kFillerByte, 12);
  std::uint8_t block[16];
  aes_enc_blk(g_header, block, ctx);
  std::fwrite(block, 1, 16, dst);

  std::uint8_t chain[16];
  std::memcpy(chain, kContainerIv.data(), 16);
  for (std::int32_t remaining = n; remaining > 0; remaining -= 16) {
    if (remaining >= 16) {
      ReadUnchecked(block, 16, src);
    } else {
      std::memset(block, 0, 16);
      ReadUnchecked(block, static_cast<std::size_t>(remaining), src);
    }
    for (int i = 0; i < 16; ++i) block[i] ^= chain[i];
    aes_enc_blk(block, chain, ctx);
    std::fwrite(chain, 1, 16, dst);
  }

  std::fclose(src);
  std::fclose(dst);
  return true;
}

int TXAes::AESDecFile(const char* srcPath, const char* dstPath,
                      const std::uint8_t* key) const {
  std::FILE* src = std::fopen(srcPath, "rb");
  if (src == nullptr) return 0;
  std::FILE* dst = std::fopen(dstPath, "w+b");
  if (dst == nullptr) {
    std::fclose(src);
    return 0;
  }
  auto finish = [&](int result) {
    std::fclose(src);
    std::fclose(dst);
    return result;
  };

  aes_ctx ctx;
  aes_dec_key(key, static_cast<unsigned int>(KeyLen()), ctx);

  std::uint8_t block[16];
  if (std::fread(block, 1, 16, src) != 16) return finish(-1);
  aes_dec_blk(block, g_header, ctx);
  if (g_header[4] != kFillerByte || g_header[5] != kFillerByte) return finish(-1);

  const std::int32_t n = LoadLe32(g_header);
  const std::int64_t total = StreamSize(src);
  if (total < n || total % 16 != 0) return finish(-2);

  std::uint8_t chain[16];
  std::uint8_t plain[16];
  std::memcpy(chain, kContainerIv.data(), 16);
  for (std::int32_t remaining = n; remaining > 0; remaining -= 16) {
    if (std::fread(block, 1, 16, src) < 16) return finish(-3);
    aes_dec_blk(block, plain, ctx);
    for (int i = 0; i < 16; ++i) plain[i] ^= chain[i];
    std::memcpy(chain, block, 16);
    std::fwrite(plain, 1, remaining >= 16 ? 16 : static_cast<std::size_t>(remaining), dst);
  }
  return finish(1);
}
