// Writes the level reference table from the conversions as built. The stored
// table was written on x86-64 by the long double conversions of commit
// 3ea67c6; today's code writes the same table but for the departures that
// level_reference_test.cpp lists. To add inputs, build this at that commit
// with the new inputs and generate there, on x86-64.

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
