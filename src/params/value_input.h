#pragma once

// Settings changed by the keys that value_fields names ("angle", "soft_start",
// "level1_pwm"), for settings written as text: from a command line or from
// JSON. A change goes through the editor's values and their mapping, so the
// block written holds exactly what the window would write after the same
// values were set on its controls.

#include <string>
#include <variant>
#include <vector>

#include "params/editor_values.h"
#include "params/parameter_block.h"

// A JSON value is a bool, a number or a string; a command line gives text.
using SettingInput = std::variant<bool, double, std::string>;

struct SettingChange {
  std::string key;
  SettingInput value;
  // Text from a command line: "on", "60" and "Narrow Band" are read as the
  // key's type. Without it a bool, number or string must come as such.
  bool fromText = false;
};

// Sets the changes on the values (what the editor shows for a block of that
// kind). A value equal to what is shown changes nothing and is taken as it
// is, even outside its control's range; any other value must lie within the
// range, which the refusal names. An angle not given follows a change of
// signal mode as the window rescales it. Empty on success, else why not;
// then `values` is unspecified.
std::string ApplySettings3(const std::vector<SettingChange>& changes, Kind3Values& values);
std::string ApplySettings4(const std::vector<SettingChange>& changes, Kind4Values& values);

// The block made from `base` (kind 3 or 4) by the changes: `base` itself,
// byte for byte, when no value changes; else the changed values written over
// `base` as the window's Save writes them. Empty on success, else why not.
std::string SettingsToBlock(int kind, const ParameterBlock& base,
                            const std::vector<SettingChange>& changes, ParameterBlock& out);

// The keys of a kind's settings, in the window's order.
std::vector<std::string> SettingKeys(int kind);

// The words a kind-3 list setting takes, in its list's order: "sensitivity",
// "signal_mode", "lost_signal", and for "pulse_range" the ranges of `mode`
// (narrow band and SSR have one each). Empty for any other key.
std::vector<std::string> SettingChoices3(const std::string& key, SignalMode mode);
