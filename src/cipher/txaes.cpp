// TXAes: key length, error hook, hex text, single blocks and CBC buffers.

#include "cipher/txaes.h"

#include <cstring>
#include <iostream>
#include <string>
#include <utility>

namespace {

// The message is the system's own text; this file is UTF-8.
constexpr const char* kKeyLenCaption = "Error";
constexpr const char* kKeyLenText = "密钥长度只能为16，24，32";

void WriteToStderr(const std::string& caption, const std::string& text) {
  std::cerr << caption << ": " << text << '\n';
}

TXAes::ErrorHook& CurrentHook() {
  static TXAes::ErrorHook hook = WriteToStderr;
  return hook;
}

// Digit value, or -1 for a character that is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void XorBlock(std::uint8_t* dst, const std::uint8_t* src) {
  for (int i = 0; i < 16; ++i) dst[i] ^= src[i];
}

}  // namespace

TXAes::ErrorHook TXAes::SetErrorHook(ErrorHook hook) {
  if (!hook) hook = WriteToStderr;
  return std::exchange(CurrentHook(), std::move(hook));
}

void TXAes::SetKeyLen(int keyLen) {
  if (keyLen == 16 || keyLen == 24 || keyLen == 32) {
    keyLen_ = keyLen;
    return;
  }
  CurrentHook()(kKeyLenCaption, kKeyLenText);
}

char* TXAes::HexToStr(const std::uint8_t* data, char* text, int count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < count; ++i) {
    text[2 * i] = kDigits[data[i] >> 4];
    text[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
  text[count > 0 ? 2 * count : 0] = '\0';
  return text;
}

bool TXAes::StrToHex(const char* text, int textLen, std::uint8_t* out, int count) {
  // A negative length is a caller's slip; the component reports it as a
  // failed conversion rather than throwing from the copy below. The fill is
  // worked out in 64 bits so that a huge count cannot overflow it.
  if (textLen < 0 || count < 0) return false;
  const std::int64_t fill = 2 * std::int64_t{count} - textLen;
  if (fill < 0) return false;
  // Convert everything before writing, so a bad digit leaves out untouched.
  std::string digits(static_cast<std::size_t>(fill), '0');
  digits.append(text, static_cast<std::size_t>(textLen));
  for (char& c : digits) {
    const int value = HexValue(c);
    if (value < 0) return false;
    c = static_cast<char>(value);
  }
  for (int i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint8_t>(digits[2 * i] << 4 | digits[2 * i + 1]);
  }
  return true;
}

bool TXAes::AESEncBlk(const std::uint8_t* in, std::uint8_t* out,
                      const std::uint8_t* key) const {
  aes_ctx ctx;
  aes_enc_key(key, static_cast<unsigned int>(keyLen_), ctx);
  return aes_enc_blk(in, out, ctx) == 1;
}

bool TXAes::AESDecBlk(const std::uint8_t* in, std::uint8_t* out,
                      const std::uint8_t* key) const {
  aes_ctx ctx;
  aes_dec_key(key, static_cast<unsigned int>(keyLen_), ctx);
  return aes_dec_blk(in, out, ctx) == 1;
}

bool TXAes::AESEncBuf(const std::uint8_t* in, unsigned int length, std::uint8_t* out,
                      const std::uint8_t* key, const std::uint8_t* iv) const {
  if (length == 0 || length % 16 != 0) return false;
  aes_ctx ctx;
  aes_enc_key(key, static_cast<unsigned int>(keyLen_), ctx);
  std::uint8_t chain[16];
  std::memcpy(chain, iv, 16);
  for (unsigned int offset = 0; offset < length; offset += 16) {
    XorBlock(chain, in + offset);
    aes_enc_blk(chain, out + offset, ctx);
    std::memcpy(chain, out + offset, 16);
  }
  return true;
}

bool TXAes::AESDecBuf(const std::uint8_t* in, unsigned int length, std::uint8_t* out,
                      const std::uint8_t* key, const std::uint8_t* iv) const {
  if (length == 0 || length % 16 != 0) return false;
  aes_ctx ctx;
  aes_dec_key(key, static_cast<unsigned int>(keyLen_), ctx);
  std::uint8_t chain[16];
  std::uint8_t cipher[16];
  std::memcpy(chain, iv, 16);
  for (unsigned int offset = 0; offset < length; offset += 16) {
    // Kept before decrypting, because out may overwrite in.
    std::memcpy(cipher, in + offset, 16);
    aes_dec_blk(cipher, out + offset, ctx);
    XorBlock(out + offset, chain);
    std::memcpy(chain, cipher, 16);
  }
  return true;
}

int TXAes::aes_enc_key(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx) {
  return aes_core::SetEncryptKey(key, keyLen, ctx);
}

int TXAes::aes_dec_key(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx) {
  return aes_core::SetDecryptKey(key, keyLen, ctx);
}

int TXAes::aes_enc_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
  return aes_core::EncryptBlock(in, out, ctx);
}

int TXAes::aes_dec_blk(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
  return aes_core::DecryptBlock(in, out, ctx);
}
