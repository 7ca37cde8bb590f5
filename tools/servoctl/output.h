#pragma once

// What servoctl prints: results on stdout (text, or JSON with --json),
// failures as one line on stderr, progress only where a person watches.

#include <QJsonObject>
#include <QString>
#include <string>

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

void PrintLine(const std::string& text);
void PrintJson(const QJsonObject& object);
// "servoctl: <what>" on stderr; returns code (kExitFailed unless told) for
// `return Fail(...)`.
int Fail(const std::string& what, int code = kExitFailed);
int UsageError(const std::string& what);
bool StdinIsTerminal();
bool StderrIsTerminal();
// Asks on the terminal; true only for an answer starting with y or Y.
bool AskYesNo(const std::string& question);
