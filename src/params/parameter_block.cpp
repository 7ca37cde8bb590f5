/*
 * Byte-level access to the parameter block, with two-byte fields stored big-endian.
 */
#include "params/parameter_block.h"

#include <cassert>

std::uint16_t ReadWord(const ParameterBlock& block, std::size_t offset) {
  assert(offset + 1 < kParameterBlockSize);
  // Example: bytes 0x3B, 0xD0 read as 0x3BD0, which is 15312.
  return static_cast<std::uint16_t>((block[offset] << 8) | block[offset + 1]);
}

void WriteWord(ParameterBlock& block, std::size_t offset, std::uint16_t value) {
  assert(offset + 1 < kParameterBlockSize);
  block[offset] = static_cast<std::uint8_t>(value >> 8);
  block[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

int ShownParameterSet(const ParameterBlock& block) {
  return (block[block_offset::SetSelect] & kSetSelectShowSet1) != 0 ? 1 : 0;
}
