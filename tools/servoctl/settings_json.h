#pragma once

// Reading settings back from the JSON that `servoctl show --json` prints.
// The file is treated as hostile: its size is bounded before it is parsed,
// every key must be known and every value of the type it names.

#include <QString>
#include <optional>
#include <string>

#include "params/parameter_block.h"

// Larger than any settings JSON by far (show --json prints about 3 KiB).
inline constexpr qint64 kMaxSettingsJsonBytes = 64 * 1024;

struct ImportedSettings {
  int kind = 3;
  ParameterBlock base{};   // the bytes the settings were set on
  ParameterBlock block{};  // the result
};

// The JSON's settings set on its own "bytes", or on `base` when it has none
// (a JSON with neither is refused). The kind is the JSON's "kind", else
// `kindOption`, else 3; the two must agree when both are given. Nullopt and
// why in `error` when refused.
std::optional<ImportedSettings> ImportSettingsJson(const QString& path,
                                                   const std::optional<ParameterBlock>& base,
                                                   std::optional<int> kindOption,
                                                   std::string& error);
