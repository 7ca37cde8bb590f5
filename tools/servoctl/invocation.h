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
  int fileKind = 3;  // show and diff: how to read a file's block
};

// Writes the file's editor fields over the identified servo's own block with
// the window's Write, then reads the block back. Empty on success, else why
// not (write and batch).
std::string WriteAndVerify(Session& session, const ParameterBlock& file);

int RunList(const Invocation& in);
int RunInfo(const Invocation& in);
int RunRead(const Invocation& in);
int RunWrite(const Invocation& in);
int RunDefaults(const Invocation& in);
int RunBatch(const Invocation& in);
int RunShow(const Invocation& in);
int RunDiff(const Invocation& in);
int RunUpdate(const Invocation& in);
