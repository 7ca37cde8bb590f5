#pragma once

// Reading settings back from the JSON that `servoctl show --json` prints.
// The file is treated as hostile: its size is bounded before it is parsed,
// no object may hold a key twice, every key must be known and every value
// of the type it names.

#include <QString>
#include <optional>
#include <string>

#include "params/parameter_block.h"

// Larger than any settings JSON by far (show --json prints about 3 KiB).
inline constexpr qint64 kMaxSettingsJsonBytes = 64 * 1024;

struct ImportedSettings {
  std::optional<int> kind;  // none: the JSON's own bytes were taken as they are
  ParameterBlock base{};    // the bytes the settings were set on
  ParameterBlock block{};   // the result
};

// The JSON's settings set on its own "bytes", or on `base` when it has none
// (a JSON with neither is refused). The kind is the JSON's "kind", else
// `kindOption`; the two must agree when both are given. A settings file
// does not record its servo's kind and the same key sets other bytes on
// the other kind, so the kind is required whenever settings are set on
// bytes (on `base` always): without it `kindMissing` is set, which a kind
// given on the command line would mend. Nullopt and why in `error` when
// refused.
std::optional<ImportedSettings> ImportSettingsJson(const QString& path,
                                                   const std::optional<ParameterBlock>& base,
                                                   std::optional<int> kindOption,
                                                   std::string& error, bool& kindMissing);

// The refusal of a command that writes by a kind's rules without the kind;
// `orElse` names another way to give it.
std::string KindRequired(const std::string& command, const std::string& orElse = {});
