// Settings as text: import writes a settings file from the JSON that show
// --json prints (or a hand-written part of it), set changes settings by key.
// Both go through the editor's model, so the bytes are the window's.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "block_files.h"
#include "invocation.h"
#include "output.h"
#include "params/value_input.h"
#include "settings_json.h"

namespace {

// No kind when none was given nor needed: the bytes were copied as they are.
std::string Written(const QString& path, std::optional<int> kind, const ParameterBlock& before,
                    const ParameterBlock& after) {
  int changed = 0;
  for (std::size_t at = 0; at < kParameterBlockSize; ++at) changed += before[at] != after[at];
  return "wrote " + path.toStdString() + " (" +
         (kind ? "kind " + std::to_string(*kind) + ", " : std::string()) +
         std::to_string(changed) + " byte" + (changed == 1 ? "" : "s") + " changed)";
}

}  // namespace

int RunImport(const Invocation& in) {
  std::optional<ParameterBlock> base;
  std::string error;
  if (!in.base.isEmpty()) {
    base = ReadBlockFile(in.base, error);
    if (!base) return Fail(error);
  }
  if (std::string why = CheckBlockFileOutput(in.files[1]); !why.empty()) return Fail(why);
  const std::optional<int> kindOption =
      in.kindGiven ? std::optional<int>(in.fileKind) : std::nullopt;
  bool kindMissing = false;
  const std::optional<ImportedSettings> imported =
      ImportSettingsJson(in.files[0], base, kindOption, error, kindMissing);
  if (!imported) return kindMissing ? UsageError(error) : Fail(error);
  if (std::string why = WriteBlockFile(in.files[1], imported->block); !why.empty())
    return Fail(why);
  PrintLine(Written(in.files[1], imported->kind, imported->base, imported->block));
  return kExitOk;
}

int RunSet(const Invocation& in) {
  // The same key sets other bytes on the other kind, and the file cannot say.
  if (!in.kindGiven) return UsageError(KindRequired("set"));
  std::string error;
  const std::optional<ParameterBlock> file = ReadBlockFile(in.files[0], error);
  if (!file) return Fail(error);
  if (in.settings.isEmpty()) return UsageError("set takes one KEY=VALUE or more");
  std::vector<SettingChange> changes;
  for (const QString& setting : in.settings) {
    const qsizetype equals = setting.indexOf('=');
    if (equals <= 0) return UsageError("set: '" + setting.toStdString() + "' is not KEY=VALUE");
    changes.push_back(
        {setting.left(equals).toStdString(), setting.mid(equals + 1).toStdString(), true});
  }
  ParameterBlock block{};
  if (std::string why = SettingsToBlock(in.fileKind, *file, changes, block); !why.empty())
    return Fail(why);
  const QString output = in.output.isEmpty() ? in.files[0] : in.output;
  if (std::string why = WriteBlockFile(output, block); !why.empty()) return Fail(why);
  PrintLine(Written(output, in.fileKind, *file, block));
  return kExitOk;
}
