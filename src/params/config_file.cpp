#include "params/config_file.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {
[[noreturn]] void Fail(const char* what, const QString& path) {
  throw std::runtime_error(std::string(what) + QDir::toNativeSeparators(path).toStdString());
}
}  // namespace

void LoadConfigFile(const QString& path, ParameterBlock& block) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) Fail("Cannot open file ", path);
  ParameterBlock read = block;
  const qint64 count = file.read(reinterpret_cast<char*>(read.data()), kParameterBlockSize);
  if (count < 0) Fail("Cannot read file ", path);
  block = read;
}

ConfigFileWriter::ConfigFileWriter(const QString& path) : file_(path) {
  // The atomic replace needs a new file beside the old one. A folder that
  // allows none still lets a writable file be written where it stands.
  file_.setDirectWriteFallback(true);
  if (!file_.open(QIODevice::WriteOnly)) Fail("Cannot create file ", path);
}

void ConfigFileWriter::Write(const ParameterBlock& block) {
  const auto size = static_cast<qint64>(kParameterBlockSize);
  if (file_.write(reinterpret_cast<const char*>(block.data()), size) != size || !file_.commit())
    Fail("Cannot write file ", file_.fileName());
}
