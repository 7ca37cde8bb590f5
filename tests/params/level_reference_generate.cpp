// Writes the level reference table from the conversions as built. The stored
// table was written on x86-64 by the 80-bit long double code; run this only
// to extend the table, on x86-64 and from that code.

#include <cstdio>
#include <fstream>

#include "level_reference.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  level_reference::Write(out, level_reference::ComputeAll());
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write the table\n", argv[1]);
    return 1;
  }
  return 0;
}
