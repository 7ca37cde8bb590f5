#pragma once

// Windows: the console shows the tools' UTF-8 messages (file names in any
// script) only in code page 65001. The code page belongs to the console,
// not to the program: the user's shell goes on with whatever the program
// left, so the page the console had is given back when the program ends,
// by exit(), by returning from main, or by Ctrl+C, Ctrl+Break or the
// console closed.

#if defined(_WIN32)

#include <windows.h>

#include <cstdlib>

namespace utf8_console {

// The console's code page before the switch; 0 while nothing is to be
// given back.
inline volatile UINT previousPage = 0;

inline void Restore() {
  const UINT page = previousPage;
  previousPage = 0;
  if (page != 0) SetConsoleOutputCP(page);
}

// FALSE: the event goes on to the next handler, and in the end to the
// system's, which ends the program. A program that handles Ctrl+C itself
// has its handler called first (it was installed later) and keeps UTF-8.
inline BOOL WINAPI RestoreOnConsoleEnd(DWORD) {
  Restore();
  return FALSE;
}

}  // namespace utf8_console

// Switches the console's output to UTF-8 until the program ends; false
// without a console (output to a file or pipe), where nothing changes. Call
// it once; later calls do nothing more.
inline bool UseUtf8ConsoleOutput() {
  const UINT page = GetConsoleOutputCP();
  if (page == 0) return false;
  if (page == CP_UTF8) return true;
  if (!SetConsoleOutputCP(CP_UTF8)) return false;
  utf8_console::previousPage = page;
  static const bool registered = [] {
    std::atexit(utf8_console::Restore);
    SetConsoleCtrlHandler(utf8_console::RestoreOnConsoleEnd, TRUE);
    return true;
  }();
  (void)registered;
  return true;
}

// Gives the console its code page back now (also done at the end).
inline void RestoreConsoleOutput() { utf8_console::Restore(); }

#endif
