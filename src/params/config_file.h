#pragma once

#include <QSaveFile>
#include <QString>

#include "params/parameter_block.h"

// A configuration file is exactly the 95 bytes of a parameter block, with no
// header. Failures are thrown as std::runtime_error with the text the user
// sees: "Cannot open file <name>", "Cannot create file <name>".

// Reads up to 95 bytes from the start of the file into the first bytes of
// block; a shorter file leaves the rest of block as it was. block is not
// touched when the file cannot be opened or read.
void LoadConfigFile(const QString& path, ParameterBlock& block);

// Creates the file (failing before anything else happens) and later writes a
// block into it. The file is replaced atomically on Write, so a failed write
// leaves an existing file as it was; only where the folder allows no new file
// is an existing writable file written in place instead.
class ConfigFileWriter {
 public:
  explicit ConfigFileWriter(const QString& path);
  void Write(const ParameterBlock& block);

 private:
  QSaveFile file_;
};
