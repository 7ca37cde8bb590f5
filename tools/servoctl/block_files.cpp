#include "block_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool OpenInputFile(QFile& file, std::string& error) {
  const std::string name = file.fileName().toStdString();
  // A FIFO or a device would be waited on or read for ever.
  const QFileInfo info(file.fileName());
  if (info.exists() && !info.isFile()) {
    error = "cannot read " + name + ": not a regular file";
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    error = "cannot read " + name + ": " + file.errorString().toStdString();
    return false;
  }
  return true;
}

std::optional<ParameterBlock> ReadBlockFile(const QString& path, std::string& error) {
  const std::string name = path.toStdString();
  QFile file(path);
  if (!OpenInputFile(file, error)) return std::nullopt;
  // One byte more than a block tells a longer file from a block.
  const QByteArray bytes = file.read(kParameterBlockSize + 1);
  if (bytes.size() != static_cast<qsizetype>(kParameterBlockSize)) {
    error = name + " is not a configuration file: " +
            std::to_string(file.size()) + " bytes, a configuration file has 95";
    return std::nullopt;
  }
  ParameterBlock block{};
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

std::string CheckBlockFileOutput(const QString& path) {
  // Replacing a FIFO or a device node (as root) with a file is never what
  // was meant; writing into one is not a settings file either.
  const QFileInfo info(path);
  if (info.exists() && !info.isFile())
    return "cannot write " + path.toStdString() + ": not a regular file";
  return {};
}

std::string WriteBlockFile(const QString& path, const ParameterBlock& block) {
  const std::string name = path.toStdString();
  if (std::string why = CheckBlockFileOutput(path); !why.empty()) return why;
  QSaveFile file(path);
  // A folder where no new file can be made still lets a writable file be
  // written where it stands.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly))
    return "cannot write " + name + ": " + file.errorString().toStdString();
  const auto size = static_cast<qint64>(kParameterBlockSize);
  if (file.write(reinterpret_cast<const char*>(block.data()), size) != size || !file.commit())
    return "cannot write " + name + ": " + file.errorString().toStdString();
  return {};
}
