/*
 * Rebuilds the arguments as UTF-8 from the UTF-16 command line after switching console output to
 * UTF-8. If splitting fails, argv is returned as it was.
 */
#include <windows.h>
#include <shellapi.h>

#include "cipher/utf8_console.h"
#include "cipher/windows_text.h"
#include "utf8_command_line.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  UseUtf8ConsoleOutput();
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(NarrowToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}
