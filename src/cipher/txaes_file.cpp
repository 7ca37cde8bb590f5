// TXAes: the whole-file container. One 16-byte block per read and per write;
// the C runtime's stream buffering does the batching.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "cipher/txaes.h"

#if defined(_WIN32)
#include "cipher/shared_file.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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

// The paths are UTF-8 (see utf8_path.h); Windows opens them by their wide
// name. Every mode is binary: text mode would turn CR LF into LF and stop
// reading at the first 0x1A.
//
// On Windows every file is opened with delete sharing: the destination may
// be a temporary file that deletes itself when its last handle closes, which
// only such an open may join (see shared_file.h).
std::FILE* OpenFile(const char* path, const char* mode) {
#if defined(_WIN32)
  return OpenSharedFile(path, mode);
#else
  return std::fopen(path, mode);
#endif
}

// A source, opened for reading only: it is never written, and a file the
// user may only read serves as well as any other. On POSIX systems a FIFO
// without a writer would hold a plain open for ever; opened without waiting,
// it is then refused like a pipe, by its missing size or its missing data.
std::FILE* OpenSource(const char* path) {
#if defined(_WIN32)
  return OpenFile(path, "rb");
#else
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* stream = nullptr;
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    const int reason = errno;
    close(fd);
    errno = reason;
  }
  return stream;
#endif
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

// Closes the streams of a failed operation. errno keeps the reason of the
// failure, which the closing must not overwrite.
void CloseAfterFailure(std::FILE* first, std::FILE* second) {
  const int reason = errno;
  if (first != nullptr) std::fclose(first);
  if (second != nullptr) std::fclose(second);
  errno = reason;
}

// Reads exactly count bytes. A source that ends early has changed since its
// size was taken; that is no error of the system, so errno is cleared.
bool ReadWhole(std::uint8_t* block, std::size_t count, std::FILE* stream) {
  if (std::fread(block, 1, count, stream) == count) return true;
  if (!std::ferror(stream)) errno = 0;
  return false;
}

bool WriteWhole(const std::uint8_t* block, std::size_t count, std::FILE* stream) {
  return std::fwrite(block, 1, count, stream) == count;
}

}  // namespace

std::int32_t TXAes::GetFileSize(std::FILE* stream) {
  const std::int64_t size = StreamSize(stream);
  if (size > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(size);
}

bool TXAes::AESEncFile(const char* srcPath, const char* dstPath,
                       const std::uint8_t* key) const {
  std::FILE* src = OpenSource(srcPath);
  if (src == nullptr) return false;
  // Both refusals come before the destination is created. A stream without
  // a size (a pipe) would otherwise be stored as length -1.
  const std::int64_t size = StreamSize(src);
  if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
    if (size >= 0) errno = EOVERFLOW;
    CloseAfterFailure(src, nullptr);
    return false;
  }
  std::FILE* dst = OpenFile(dstPath, "w+b");
  if (dst == nullptr) {
    CloseAfterFailure(src, nullptr);
    return false;
  }
  auto fail = [&] {
    CloseAfterFailure(src, dst);
    return false;
  };

  aes_ctx ctx;
  aes_enc_key(key, static_cast<unsigned int>(KeyLen()), ctx);

  const auto n = static_cast<std::int32_t>(size);
  StoreLe32(g_header, n);
  std::memset(g_header + 4, kFillerByte, 12);
  std::uint8_t block[16];
  aes_enc_blk(g_header, block, ctx);
  if (!WriteWhole(block, 16, dst)) return fail();

  std::uint8_t chain[16];
  std::memcpy(chain, kContainerIv.data(), 16);
  for (std::int32_t remaining = n; remaining > 0; remaining -= 16) {
    if (remaining >= 16) {
      if (!ReadWhole(block, 16, src)) return fail();
    } else {
      std::memset(block, 0, 16);
      if (!ReadWhole(block, static_cast<std::size_t>(remaining), src)) return fail();
    }
    for (int i = 0; i < 16; ++i) block[i] ^= chain[i];
    aes_enc_blk(block, chain, ctx);
    if (!WriteWhole(chain, 16, dst)) return fail();
  }

  std::fclose(src);
  // The last buffered blocks reach the file only here: a full disk often
  // shows first at this close.
  return std::fclose(dst) == 0;
}

int TXAes::AESDecFile(const char* srcPath, const char* dstPath,
                      const std::uint8_t* key) const {
  std::FILE* src = OpenSource(srcPath);
  if (src == nullptr) return 0;
  std::FILE* dst = OpenFile(dstPath, "w+b");
  if (dst == nullptr) {
    CloseAfterFailure(src, nullptr);
    return 0;
  }
  auto fail = [&](int result) {
    CloseAfterFailure(src, dst);
    return result;
  };

  aes_ctx ctx;
  aes_dec_key(key, static_cast<unsigned int>(KeyLen()), ctx);

  std::uint8_t block[16];
  if (std::fread(block, 1, 16, src) != 16) return fail(-1);
  aes_dec_blk(block, g_header, ctx);
  if (g_header[4] != kFillerByte || g_header[5] != kFillerByte) return fail(-1);
  // No writer stores a negative length: the header is damaged, or the key
  // is one of the rare wrong ones that pass the filler check.
  const std::int32_t n = LoadLe32(g_header);
  if (n < 0) return fail(-1);

  const std::int64_t total = StreamSize(src);
  if (total < n || total % 16 != 0) return fail(-2);

  std::uint8_t chain[16];
  std::uint8_t plain[16];
  std::memcpy(chain, kContainerIv.data(), 16);
  for (std::int32_t remaining = n; remaining > 0; remaining -= 16) {
    if (std::fread(block, 1, 16, src) < 16) return fail(-3);
    aes_dec_blk(block, plain, ctx);
    for (int i = 0; i < 16; ++i) plain[i] ^= chain[i];
    std::memcpy(chain, block, 16);
    const std::size_t count = remaining >= 16 ? 16 : static_cast<std::size_t>(remaining);
    if (!WriteWhole(plain, count, dst)) return fail(0);
  }
  std::fclose(src);
  // As in AESEncFile, the close is where buffered data meets a full disk.
  return std::fclose(dst) == 0 ? 1 : 0;
}

namespace {

// The plain text of a container in memory, block by block into `write`
// (false when it could not take them); AESDecMem's results.
template <typename Write>
int DecryptInMemory(const std::uint8_t* container, std::size_t size, const std::uint8_t* key,
                    unsigned int keyLen, std::int32_t maxLength, Write write) {
  aes_ctx ctx;
  TXAes::aes_dec_key(key, keyLen, ctx);
  std::uint8_t header[16];
  if (size < 16) return -1;
  TXAes::aes_dec_blk(container, header, ctx);
  if (header[4] != TXAes::kFillerByte || header[5] != TXAes::kFillerByte) return -1;
  const std::int32_t n = LoadLe32(header);
  if (n < 0) return -1;
  if (size < static_cast<std::uint32_t>(n) || size % 16 != 0) return -2;
  if (n > maxLength) return -4;
  const std::size_t blocks = (static_cast<std::size_t>(n) + 15) / 16;
  if (blocks > (size - 16) / 16) return -3;

  std::uint8_t chain[16];
  std::uint8_t plain[16];
  std::memcpy(chain, TXAes::kContainerIv.data(), 16);
  const std::uint8_t* block = container + 16;
  for (std::int32_t remaining = n; remaining > 0; remaining -= 16, block += 16) {
    TXAes::aes_dec_blk(block, plain, ctx);
    for (int i = 0; i < 16; ++i) plain[i] ^= chain[i];
    std::memcpy(chain, block, 16);
    const std::size_t count = remaining >= 16 ? 16 : static_cast<std::size_t>(remaining);
    if (!write(plain, count)) return 0;
  }
  return 1;
}

}  // namespace

int TXAes::AESDecMem(const std::uint8_t* container, std::size_t size, const char* dstPath,
                     const std::uint8_t* key, std::int32_t maxLength) const {
  std::FILE* dst = OpenFile(dstPath, "w+b");
  if (dst == nullptr) return 0;
  const int result = DecryptInMemory(
      container, size, key, static_cast<unsigned int>(KeyLen()), maxLength,
      [dst](const std::uint8_t* plain, std::size_t count) { return WriteWhole(plain, count, dst); });
  if (result != 1) {
    CloseAfterFailure(dst, nullptr);
    return result;
  }
  // As in AESDecFile, the close is where buffered data meets a full disk.
  return std::fclose(dst) == 0 ? 1 : 0;
}

int TXAes::AESDecMem(const std::uint8_t* container, std::size_t size, std::string& plain,
                     const std::uint8_t* key, std::int32_t maxLength) const {
  plain.clear();
  const int result = DecryptInMemory(container, size, key, static_cast<unsigned int>(KeyLen()),
                                     maxLength, [&plain](const std::uint8_t* bytes, std::size_t count) {
                                       plain.append(reinterpret_cast<const char*>(bytes), count);
                                       return true;
                                     });
  if (result != 1) plain.clear();
  return result;
}
