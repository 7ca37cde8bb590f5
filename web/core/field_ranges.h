#pragma once

// What the page's control for each setting accepts: a track bar's positions
// (and the factor from position to the value the core takes), a number
// box's bounds, or a list's words. The words are those ApplySettings3 reads
// (SettingChoices3); the page's tests feed every bound and word back
// through ApplySettings3/4, so a value the core would refuse shows up there.

#include <string>
#include <vector>

#include "params/editor_values.h"

struct FieldControl {
  enum class Type { Bar, Number, Choice, Switch } type = Type::Switch;
  double min = 0, max = 0;  // Bar: positions; Number: values
  double factor = 1.0;      // Bar: value = position * factor
  double step = 1.0;        // Number: the box's step
  std::vector<std::string> choices;
};

// For kind 3 the pulse ranges offered follow the signal mode in `values`.
FieldControl ControlFor3(const std::string& key, const Kind3Values& values);
FieldControl ControlFor4(const std::string& key);
