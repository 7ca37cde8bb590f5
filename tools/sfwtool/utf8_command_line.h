#pragma once

// The program's arguments as UTF-8, the encoding every file name takes
// inside it. On Windows argv is in the ANSI code page, which cannot hold
// every name; the arguments are read from the UTF-16 command line instead,
// and the console's output is switched to UTF-8 so that messages naming
// such files show them (given back at the end, see cipher/utf8_console.h).

#include <string>
#include <vector>

#ifdef _WIN32
std::vector<std::string> Utf8Arguments(int argc, char** argv);
#else
inline std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}
#endif
