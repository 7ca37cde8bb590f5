#pragma once

// TXAes: the file cipher. AES (FIPS-197) with 16-, 24- or 32-byte keys on
// single blocks, CBC-chained buffers and whole files, plus byte/hex text
// conversion. The firmware update uses AESDecMem to open .sfw files.
//
// The key is never stored: every operation that takes a key reads KeyLen()
// bytes from it and builds its key schedule afresh on the stack.
//
// File container written by AESEncFile and read by AESDecFile and AESDecMem
// (n = length of the plain file):
//   offset 0, 16 bytes: header block, AES-encrypted on its own (no chaining).
//       Plain: n as int32 little-endian in bytes 0..3, kFillerByte in 4..15.
//   offset 16: the plain file in 16-byte blocks, the last one zero-filled,
//       AES-CBC from kContainerIv; the header is not part of the chain.
// Size: 16 + 16 * ceil(n / 16). Only the stored n marks where the fill starts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cipher/aes_core.h"

class TXAes {
 public:
  // Header bytes 4..15 of every container. The reader checks bytes 4 and 5,
  // which tells a wrong key (or a file that is no container) from the right
  // one in all but about one case in 65,536.
  static constexpr std::uint8_t kFillerByte = 0xA5;

  // Initial chaining value of the container's data blocks (the first 16
  // bytes of the fractional part of pi, so nobody has to wonder where they
  // came from). Writer and reader must agree on it.
  static constexpr std::array<std::uint8_t, 16> kContainerIv = {
      0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3,
      0x13, 0x19, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x44};

  // Receives the component's one error report (a key length SetKeyLen
  // refuses). The application shows it in a modal message box; the default
  // writes it to standard error. Set it at start-up, from the UI thread: the
  // hook itself is not guarded.
  using ErrorHook =
      std::function<void(const std::string& caption, const std::string& text)>;
  // Installs `hook` (an empty one restores the default) and returns the one
  // it replaces, so callers can put it back.
  static ErrorHook SetErrorHook(ErrorHook hook);

  int KeyLen() const { return keyLen_; }
  // Stores 16, 24 or 32. Anything else is reported through the error hook
  // with caption "Error" and KeyLen() stays as it was.
  void SetKeyLen(int keyLen);

  // Writes 2 * count upper-case hex digits, high nibble first, and a
  // terminating zero into text (2 * count + 1 characters). Returns text.
  static char* HexToStr(const std::uint8_t* data, char* text, int count);
  // Parses textLen hex digits (either case) right-aligned into count bytes,
  // as if the text were padded on the left with '0'. False, with out left
  // untouched, when the text is longer than 2 * count digits or holds a
  // character that is not a hex digit, or when either length is negative.
  static bool StrToHex(const char* text, int textLen, std::uint8_t* out, int count);

  // One block on its own, no chaining. True when the block was processed.
  bool AESEncBlk(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) const;
  bool AESDecBlk(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* key) const;

  // CBC over length bytes. False, writing nothing, when length is 0 or not a
  // multiple of 16. The caller's iv is not changed; in and out may be the
  // same buffer.
  bool AESEncBuf(const std::uint8_t* in, unsigned int length, std::uint8_t* out,
                 const std::uint8_t* key, const std::uint8_t* iv) const;
  bool AESDecBuf(const std::uint8_t* in, unsigned int length, std::uint8_t* out,
                 const std::uint8_t* key, const std::uint8_t* iv) const;

  // Size of an open stream, its position left where it was. A size that does
  // not fit in 32 bits gives -1, as a 32-bit ftell reports it.
  static std::int32_t GetFileSize(std::FILE* stream);

  // AESEncFile and AESDecFile keep the last header in one program-wide
  // buffer: never run them at the same time, not even on two instances. The
  // block and buffer operations share nothing.
  //
  // Every read, every write and the final close of the destination are
  // checked: a full disk or a disk error is a failure, never a short file
  // reported as done. After a failure that the system reported, errno holds
  // its reason (the closing of the files does not overwrite it).
  //
  // Paths are UTF-8 on every platform, so a name in any script opens on
  // Windows too (see utf8_path.h).
  //
  // Writes the container of srcPath to dstPath (created or truncated). The
  // source is opened for reading only. False when it cannot be opened, when
  // the destination cannot be created, written or closed, or when the source
  // cannot be read whole (errno 0 when it came out shorter than its size: it
  // changed meanwhile). The source is
  // also refused, before the destination is created, when its size cannot be
  // taken (a pipe; errno from the seek) or when it is 2 GiB or larger
  // (EOVERFLOW): the header holds a 32-bit signed length. A destination
  // already created is left behind after a failure, as far as written.
  bool AESEncFile(const char* srcPath, const char* dstPath, const std::uint8_t* key) const;

  // Writes the plain content of the container srcPath to dstPath.
  //    1  done; dstPath holds exactly the stored length
  //    0  the source cannot be opened, or the destination cannot be created,
  //       written or closed (a full disk, a disk error); errno says why
  //   -1  header check failed: wrong key, not a container, a source shorter
  //       than one 16-byte header, or a negative stored length
  //   -2  source size not a multiple of 16, or smaller than the stored length
  //   -3  a data block could not be read whole (container cut short)
  // A write failure gives 0 rather than a result of its own: 0 already means
  // "a file operation failed", and every caller treats anything but 1 as a
  // failure. After 0 (once the destination exists), -1, -2 or -3 the
  // destination is left behind, empty or holding the blocks written before
  // the failure; callers read or delete it.
  int AESDecFile(const char* srcPath, const char* dstPath, const std::uint8_t* key) const;

  // The container already in memory (`size` bytes at `container`, read from
  // a file whose size was checked), with the same checks and results as
  // AESDecFile, and one more:
  //   -4  the stored length is above maxLength (checked after -2 and before
  //       anything is decrypted): no caller's bound can be talked past by
  //       the header, whatever else came with it.
  // The header is not kept in the shared buffer. Into dstPath (created or
  // truncated first, and left behind after a failure as AESDecFile leaves
  // it), or into `plain` (empty after a failure).
  int AESDecMem(const std::uint8_t* container, std::size_t size, const char* dstPath,
                const std::uint8_t* key, std::int32_t maxLength) const;
  int AESDecMem(const std::uint8_t* container, std::size_t size, std::string& plain,
                const std::uint8_t* key, std::int32_t maxLength) const;

  // The block cipher itself, on a caller-owned context (see aes_core.h). The
  // key functions return 1 for keyLen 16, 24 or 32, else 0 with round count
  // 0; the block functions return 0 and leave out untouched for a context of
  // the other direction or without a valid key.
  static int aes_enc_key(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx);
  static int aes_dec_key(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx);
  static int aes_enc_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);
  static int aes_dec_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);

 private:
  int keyLen_ = 16;
};
