#pragma once

#include <QStringList>

#include "session.h"

// What the command line asked for, once parsed.
struct Invocation {
  QString command;
  QStringList files;  // the command's file arguments
  SessionOptions session;
  bool json = false;
  bool yes = false;
  bool keepSettings = false;  // update: the servo's settings back after it
  int fileKind = 3;  // show and diff: how to read a file's block
  bool kindGiven = false;  // --kind was on the command line
  QString base;            // import: the bytes a partial JSON does not carry
  QString output;          // set: where to write, else over the file itself
  QStringList settings;    // set: KEY=VALUE
  QString gangCommand;     // gang: the command each adapter runs
};

// Writes the file's editor fields over the identified servo's own block with
// the window's Write, then reads the block back. Empty on success, else why
// not (write and batch).
std::string WriteAndVerify(Session& session, const ParameterBlock& file);
// Why a servo of this kind takes no settings file; empty for kinds 3 and 4.
std::string SettingsRefusal(LinkState::Kind kind);
// Why this firmware file is refused before any adapter is touched (missing,
// or larger than any servo's firmware); empty when it may be tried.
std::string FirmwareFileRefusal(const QString& path);

// What went wrong in a firmware update that did not succeed, from its lines
// for the user, for one line on standard error.
std::string WhyUpdateFailed(const std::vector<std::string>& lines, const ProcedureOutcome& outcome);

int RunList(const Invocation& in);
int RunInfo(const Invocation& in);
int RunRead(const Invocation& in);
int RunWrite(const Invocation& in);
int RunDefaults(const Invocation& in);
int RunBatch(const Invocation& in);
int RunShow(const Invocation& in);
int RunDiff(const Invocation& in);
int RunImport(const Invocation& in);
int RunSet(const Invocation& in);
int RunUpdate(const Invocation& in);
int RunGang(const Invocation& in);
