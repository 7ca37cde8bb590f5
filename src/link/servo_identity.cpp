/*
 * Formats the servo's identity for display from its version bytes and parameter block, and decides
 * from the production date whether restoring defaults is offered.
 */
#include "link/servo_identity.h"

#include <cstdio>

std::string VersionText(std::uint8_t v1, std::uint8_t v2, std::uint8_t v3) {
  // "V" and six hex digits are seven characters; with the terminator they fill all eight bytes.
  char text[8];
  std::snprintf(text, sizeof text, "V%.2X%.2X%.2X", v1, v2, v3);
  return text;
}

std::string NameText(const ParameterBlock& block) {
  std::string name;
  for (std::size_t i = 0; i < block_offset::NameFieldLength; ++i) {
    const char c = static_cast<char>(block[block_offset::NameField + i]);
    if (c == '\0') break;
    name.push_back(c == '*' ? ' ' : c);
  }
  return name;
}

std::string DateText(const ParameterBlock& block) {
  char text[24];
  std::snprintf(text, sizeof text, "%d/%d/%d", block[block_offset::ProdYear] + 2000,
                block[block_offset::ProdMonth], block[block_offset::ProdDay]);
  return text;
}

bool DefaultAllowed(const ParameterBlock& block) {
  const std::uint8_t year = block[block_offset::ProdYear];
  const std::uint8_t month = block[block_offset::ProdMonth];
  // Year byte 20 means 2020. A year of 19 is refused, 20 needs month 5 or later, and 21 passes in
  // any month.
  if (year < 20) return false;
  if (year == 20 && month < 5) return false;
  return true;
}
