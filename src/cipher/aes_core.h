#pragma once

// AES block cipher (FIPS-197) for 128-, 192- and 256-bit keys on 32-bit
// words. The context is a plain structure owned by the caller; the key setup
// fills it and the block functions only read it, so independent contexts can
// be used from any thread.

#include <cstdint>

struct aes_ctx {
  // Round keys, little-endian columns; 44, 52 or 60 words are used. A
  // decryption schedule holds them in reverse round order with InvMixColumns
  // applied to the inner rounds (the equivalent inverse cipher).
  std::uint32_t ks[64];
  // 10, 12 or 14; 0 after a rejected key length.
  std::uint32_t rn;
  // The block length 16 plus the direction in the low two bits.
  std::uint32_t sn;
};

namespace aes_core {

inline constexpr std::uint32_t kEncryptMark = 16 + 1;
inline constexpr std::uint32_t kDecryptMark = 16 + 2;

// Both return 1 for a key length of 16, 24 or 32 bytes. For any other length
// the round count is set to 0 and they return 0. Either way the context is
// marked with its direction.
int SetEncryptKey(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx);
int SetDecryptKey(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx);

// Return 1 after processing one block, or 0 without touching the output when
// the context is not a schedule for that direction. A context whose round
// count is not 10, 12 or 14 (a rejected key) is refused the same way rather
// than run off the end of its schedule. In and out may be the same block.
int EncryptBlock(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);
int DecryptBlock(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx);

}  // namespace aes_core
