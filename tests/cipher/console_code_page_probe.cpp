// Windows: sets the console's output code page, runs a program on the same
// console and exits with the code page the console has after it, so that a
// test can see whether the program gave back what it found.
//   console_code_page_probe PAGE PROGRAM [ARGUMENT...]
// Exit status: the code page; 1 when the console would not take PAGE (no
// console to test with), 2 when PROGRAM could not be started.
#include <windows.h>

#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const UINT page = static_cast<UINT>(std::wcstoul(argv[1], nullptr, 10));
  if (!SetConsoleOutputCP(page) || GetConsoleOutputCP() != page) return 1;
  std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
  for (int i = 3; i < argc; ++i) line += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[2], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    return 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(GetConsoleOutputCP());
}
