#include "cipher/aes_core.h"

#include <bit>
#include <utility>

#include "cipher/aes_tables.h"

namespace aes_core {
namespace {

using aes_tables::kDecT;
using aes_tables::kEncT;
using aes_tables::kInvSbox;
using aes_tables::kRcon;
using aes_tables::kSbox;

// Assembled byte by byte so the byte order does not depend on the host;
// compilers turn these into single loads and stores on little-endian CPUs.
inline std::uint32_t Load32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline void Store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline unsigned B0(std::uint32_t w) { return w & 0xFF; }
inline unsigned B1(std::uint32_t w) { return (w >> 8) & 0xFF; }
inline unsigned B2(std::uint32_t w) { return (w >> 16) & 0xFF; }
inline unsigned B3(std::uint32_t w) { return w >> 24; }

inline std::uint32_t SubWord(std::uint32_t w) {
  return std::uint32_t{kSbox[B0(w)]} | std::uint32_t{kSbox[B1(w)]} << 8 |
         std::uint32_t{kSbox[B2(w)]} << 16 | std::uint32_t{kSbox[B3(w)]} << 24;
}

// RotWord moves row 1 to row 0; with row 0 in the low byte that is a right
// rotation.
inline std::uint32_t RotSubWord(std::uint32_t w) { return SubWord(std::rotr(w, 8)); }

// One pass of each loop produces a whole key-length group of words.
void Expand128(const std::uint8_t* key, std::uint32_t* w) {
  for (int i = 0; i < 4; ++i) w[i] = Load32(key + 4 * i);
  for (int i = 0; i < 10; ++i, w += 4) {
    w[4] = w[0] ^ RotSubWord(w[3]) ^ kRcon[i];
    w[5] = w[1] ^ w[4];
    w[6] = w[2] ^ w[5];
    w[7] = w[3] ^ w[6];
  }
}

// 52 words: the eighth group is cut after its fourth word.
void Expand192(const std::uint8_t* key, std::uint32_t* w) {
  for (int i = 0; i < 6; ++i) w[i] = Load32(key + 4 * i);
  for (int i = 0;; ++i, w += 6) {
    w[6] = w[0] ^ RotSubWord(w[5]) ^ kRcon[i];
    w[7] = w[1] ^ w[6];
    w[8] = w[2] ^ w[7];
    w[9] = w[3] ^ w[8];
    if (i == 7) break;
    w[10] = w[4] ^ w[9];
    w[11] = w[5] ^ w[10];
  }
}

// 60 words: the seventh group is cut after its fourth word.
void Expand256(const std::uint8_t* key, std::uint32_t* w) {
  for (int i = 0; i < 8; ++i) w[i] = Load32(key + 4 * i);
  for (int i = 0;; ++i, w += 8) {
    w[8] = w[0] ^ RotSubWord(w[7]) ^ kRcon[i];
    w[9] = w[1] ^ w[8];
    w[10] = w[2] ^ w[9];
    w[11] = w[3] ^ w[10];
    if (i == 6) break;
    w[12] = w[4] ^ SubWord(w[11]);
    w[13] = w[5] ^ w[12];
    w[14] = w[6] ^ w[13];
    w[15] = w[7] ^ w[14];
  }
}

// Fills the encryption schedule and returns the round count, 0 for a length
// that AES does not have.
std::uint32_t ExpandKey(const std::uint8_t* key, unsigned int keyLen, std::uint32_t* w) {
  switch (keyLen) {
    case 16: Expand128(key, w); return 10;
    case 24: Expand192(key, w); return 12;
    case 32: Expand256(key, w); return 14;
    default: return 0;
  }
}

inline bool ValidRounds(std::uint32_t rn) { return rn == 10 || rn == 12 || rn == 14; }

// InvMixColumns of a round-key word: the decryption tables apply InvS first,
// so feed them S of each byte.
inline std::uint32_t InvMixColumn(std::uint32_t w) {
  return kDecT[0][kSbox[B0(w)]] ^ kDecT[1][kSbox[B1(w)]] ^ kDecT[2][kSbox[B2(w)]] ^
         kDecT[3][kSbox[B3(w)]];
}

}  // namespace

int SetEncryptKey(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx) {
  ctx.sn = kEncryptMark;
  ctx.rn = ExpandKey(key, keyLen, ctx.ks);
  return ctx.rn != 0 ? 1 : 0;
}

int SetDecryptKey(const std::uint8_t* key, unsigned int keyLen, aes_ctx& ctx) {
  ctx.sn = kDecryptMark;
  ctx.rn = ExpandKey(key, keyLen, ctx.ks);
  if (ctx.rn == 0) return 0;
  const std::uint32_t rounds = ctx.rn;
  std::uint32_t* ks = ctx.ks;
  for (std::uint32_t i = 0, j = 4 * rounds; i < j; i += 4, j -= 4) {
    for (std::uint32_t k = 0; k < 4; ++k) std::swap(ks[i + k], ks[j + k]);
  }
  for (std::uint32_t i = 4; i < 4 * rounds; ++i) ks[i] = InvMixColumn(ks[i]);
  return 1;
}

int EncryptBlock(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
  if (ctx.sn != kEncryptMark || !ValidRounds(ctx.rn)) return 0;
  const std::uint32_t* rk = ctx.ks;
  std::uint32_t s0 = Load32(in) ^ rk[0];
  std::uint32_t s1 = Load32(in + 4) ^ rk[1];
  std::uint32_t s2 = Load32(in + 8) ^ rk[2];
  std::uint32_t s3 = Load32(in + 12) ^ rk[3];
  // ShiftRows takes row r of output column j from input column j + r.
  for (std::uint32_t round = 1; round < ctx.rn; ++round) {
    rk += 4;
    const std::uint32_t t0 =
        kEncT[0][B0(s0)] ^ kEncT[1][B1(s1)] ^ kEncT[2][B2(s2)] ^ kEncT[3][B3(s3)] ^ rk[0];
    const std::uint32_t t1 =
        kEncT[0][B0(s1)] ^ kEncT[1][B1(s2)] ^ kEncT[2][B2(s3)] ^ kEncT[3][B3(s0)] ^ rk[1];
    const std::uint32_t t2 =
        kEncT[0][B0(s2)] ^ kEncT[1][B1(s3)] ^ kEncT[2][B2(s0)] ^ kEncT[3][B3(s1)] ^ rk[2];
    const std::uint32_t t3 =
        kEncT[0][B0(s3)] ^ kEncT[1][B1(s0)] ^ kEncT[2][B2(s1)] ^ kEncT[3][B3(s2)] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return std::uint32_t{kSbox[B0(a)]} | std::uint32_t{kSbox[B1(b)]} << 8 |
           std::uint32_t{kSbox[B2(c)]} << 16 | std::uint32_t{kSbox[B3(d)]} << 24;
  };
  Store32(out, last(s0, s1, s2, s3) ^ rk[0]);
  Store32(out + 4, last(s1, s2, s3, s0) ^ rk[1]);
  Store32(out + 8, last(s2, s3, s0, s1) ^ rk[2]);
  Store32(out + 12, last(s3, s0, s1, s2) ^ rk[3]);
  return 1;
}

int DecryptBlock(const std::uint8_t* in, std::uint8_t* out, const aes_ctx& ctx) {
  if (ctx.sn != kDecryptMark || !ValidRounds(ctx.rn)) return 0;
  const std::uint32_t* rk = ctx.ks;
  std::uint32_t s0 = Load32(in) ^ rk[0];
  std::uint32_t s1 = Load32(in + 4) ^ rk[1];
  std::uint32_t s2 = Load32(in + 8) ^ rk[2];
  std::uint32_t s3 = Load32(in + 12) ^ rk[3];
  // InvShiftRows takes row r of output column j from input column j - r.
  for (std::uint32_t round = 1; round < ctx.rn; ++round) {
    rk += 4;
    const std::uint32_t t0 =
        kDecT[0][B0(s0)] ^ kDecT[1][B1(s3)] ^ kDecT[2][B2(s2)] ^ kDecT[3][B3(s1)] ^ rk[0];
    const std::uint32_t t1 =
        kDecT[0][B0(s1)] ^ kDecT[1][B1(s0)] ^ kDecT[2][B2(s3)] ^ kDecT[3][B3(s2)] ^ rk[1];
    const std::uint32_t t2 =
        kDecT[0][B0(s2)] ^ kDecT[1][B1(s1)] ^ kDecT[2][B2(s0)] ^ kDecT[3][B3(s3)] ^ rk[2];
    const std::uint32_t t3 =
        kDecT[0][B0(s3)] ^ kDecT[1][B1(s2)] ^ kDecT[2][B2(s1)] ^ kDecT[3][B3(s0)] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return std::uint32_t{kInvSbox[B0(a)]} | std::uint32_t{kInvSbox[B1(b)]} << 8 |
           std::uint32_t{kInvSbox[B2(c)]} << 16 | std::uint32_t{kInvSbox[B3(d)]} << 24;
  };
  Store32(out, last(s0, s3, s2, s1) ^ rk[0]);
  Store32(out + 4, last(s1, s0, s3, s2) ^ rk[1]);
  Store32(out + 8, last(s2, s1, s0, s3) ^ rk[2]);
  Store32(out + 12, last(s3, s2, s1, s0) ^ rk[3]);
  return 1;
}

}  // namespace aes_core
