#pragma once

// Lookup tables of the word-oriented AES rounds, computed at compile time from
// the field arithmetic so that no hand-typed table can hide a wrong entry.
//
// Words are little-endian columns: byte r of a state column (row r) sits in
// bits 8r..8r+7. EncT[k][x] is the column that MixColumns makes of S(x) in
// row k; DecT[k][x] the column that InvMixColumns makes of InvS(x) in row k.
// EncT[k] is EncT[0] rotated left by 8k bits, and likewise for DecT.

#include <array>
#include <bit>
#include <cstdint>

namespace aes_tables {

using ByteTable = std::array<std::uint8_t, 256>;
using WordTable = std::array<std::uint32_t, 256>;
using WordTables = std::array<WordTable, 4>;

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if ((b & 1) != 0) product ^= a;
    a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1B : 0x00));
    b >>= 1;
  }
  return product;
}

// a^254 is the multiplicative inverse of a (and maps 0 to 0, as AES wants).
constexpr std::uint8_t GfInverse(std::uint8_t a) {
  std::uint8_t result = 1;
  std::uint8_t power = a;
  for (unsigned e = 254; e != 0; e >>= 1) {
    if ((e & 1) != 0) result = GfMul(result, power);
    power = GfMul(power, power);
  }
  return result;
}

constexpr ByteTable MakeSbox() {
  ByteTable s{};
  for (unsigned x = 0; x < 256; ++x) {
    const std::uint8_t b = GfInverse(static_cast<std::uint8_t>(x));
    s[x] = static_cast<std::uint8_t>(b ^ std::rotl(b, 1) ^ std::rotl(b, 2) ^
                                     std::rotl(b, 3) ^ std::rotl(b, 4) ^ 0x63);
  }
  return s;
}

inline constexpr ByteTable kSbox = MakeSbox();

constexpr ByteTable MakeInvSbox() {
  ByteTable inv{};
  for (unsigned x = 0; x < 256; ++x) inv[kSbox[x]] = static_cast<std::uint8_t>(x);
  return inv;
}

inline constexpr ByteTable kInvSbox = MakeInvSbox();

constexpr std::uint32_t Column(std::uint8_t r0, std::uint8_t r1, std::uint8_t r2,
                               std::uint8_t r3) {
  return std::uint32_t{r0} | std::uint32_t{r1} << 8 | std::uint32_t{r2} << 16 |
         std::uint32_t{r3} << 24;
}

// MixColumns multiplies by the circulant (2 3 1 1); a row-0 input byte s
// contributes the column (2s, s, s, 3s). InvMixColumns uses (14 11 13 9);
// a row-0 byte contributes (14s, 9s, 13s, 11s).
constexpr WordTables MakeEncTables() {
  WordTables t{};
  for (unsigned x = 0; x < 256; ++x) {
    const std::uint8_t s = kSbox[x];
    t[0][x] = Column(GfMul(s, 2), s, s, GfMul(s, 3));
    for (unsigned k = 1; k < 4; ++k) t[k][x] = std::rotl(t[0][x], static_cast<int>(8 * k));
  }
  return t;
}

constexpr WordTables MakeDecTables() {
  WordTables t{};
  for (unsigned x = 0; x < 256; ++x) {
    const std::uint8_t s = kInvSbox[x];
    t[0][x] = Column(GfMul(s, 14), GfMul(s, 9), GfMul(s, 13), GfMul(s, 11));
    for (unsigned k = 1; k < 4; ++k) t[k][x] = std::rotl(t[0][x], static_cast<int>(8 * k));
  }
  return t;
}

inline constexpr WordTables kEncT = MakeEncTables();
inline constexpr WordTables kDecT = MakeDecTables();

// Round constants x^(i-1) in GF(2^8), in the low byte (row 0) of a word.
inline constexpr std::array<std::uint32_t, 10> kRcon = {0x01, 0x02, 0x04, 0x08, 0x10,
                                                        0x20, 0x40, 0x80, 0x1B, 0x36};

}  // namespace aes_tables
