// Settings JSON as servoctl import reads it: any bytes, with and without a
// base block and a --kind. A refusal must say why; an accepted file must
// be of kind 3 or 4, agree with the --kind given and keep the base given.

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "scratch_folder.h"
#include "settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchPath("settings.json");
  WriteScratchFile(path, data, size);

  ParameterBlock base;
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::optional<ParameterBlock> bases[] = {std::nullopt, base};
  const std::optional<int> kinds[] = {std::nullopt, 3, 4};
  for (const auto& givenBase : bases) {
    for (const auto& kind : kinds) {
      std::string error;
      const std::optional<ImportedSettings> imported =
          ImportSettingsJson(QString::fromStdString(path), givenBase, kind, error);
      if (!imported) {
        if (error.empty()) std::abort();
        continue;
      }
      if (imported->kind != 3 && imported->kind != 4) std::abort();
      if (kind && *kind != imported->kind) std::abort();
      if (givenBase && imported->base != *givenBase) std::abort();
    }
  }
  return 0;
}
