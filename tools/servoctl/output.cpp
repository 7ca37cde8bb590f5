#include "output.h"

#include <QJsonDocument>
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>

#include "cipher/utf8_console.h"
#else
#include <unistd.h>
#endif

void PrintLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintJson(const QJsonObject& object) {
  const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
  std::fflush(stdout);
}

int Fail(const std::string& what, int code) {
  std::fprintf(stderr, "servoctl: %s\n", what.c_str());
  return code;
}

int UsageError(const std::string& what) {
  std::fprintf(stderr, "servoctl: %s\nTry 'servoctl --help'.\n", what.c_str());
  return kExitUsage;
}

#ifdef _WIN32
namespace {
// Messages carry file names in UTF-8; the console shows them so, and gets
// its code page back when servoctl ends.
[[maybe_unused]] const bool kUtf8Console = UseUtf8ConsoleOutput();

// A console, and not the NUL device, which _isatty also calls a terminal.
bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}
}  // namespace
bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }
#else
bool StdinIsTerminal() { return isatty(fileno(stdin)) != 0; }
bool StderrIsTerminal() { return isatty(fileno(stderr)) != 0; }
#endif

bool AskYesNo(const std::string& question) {
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  std::fflush(stderr);
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}
