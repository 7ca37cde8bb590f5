#pragma once

// Configuration files for servoctl: exactly the 95 bytes of a block. Reads
// refuse anything else; writes replace the file only once all is written.

#include <QFile>
#include <QString>
#include <optional>
#include <string>

#include "params/parameter_block.h"

// Opens file (named already) for reading when it is a regular file or does
// not exist yet to be found missing; else false and why not in `error`.
bool OpenInputFile(QFile& file, std::string& error);
// The block, or why not (in `error`).
std::optional<ParameterBlock> ReadBlockFile(const QString& path, std::string& error);
// Empty when path may receive a configuration file: it does not exist, or
// is a regular file. Else why not.
std::string CheckBlockFileOutput(const QString& path);
// Empty on success, else why not; an existing file is left as it was.
std::string WriteBlockFile(const QString& path, const ParameterBlock& block);
