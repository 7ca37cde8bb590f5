#pragma once

// The editor's values for people and scripts: one entry per setting with the
// window's name for it and its value as the window shows it, in a neutral
// form that a front end turns into text or JSON; and the settings in which
// two value sets differ.

#include <string>
#include <variant>
#include <vector>

#include "params/editor_values.h"

// bool for a box, int for a track bar position, double for a quantity in
// unit, string for a word.
using FieldValue = std::variant<bool, int, double, std::string>;

struct Field {
  std::string key;   // stable name for scripts: "angle", "level1_time"
  std::string name;  // as the window labels it: "Servo Angle"
  std::string text;  // as the window shows it, with its unit: "39.2 %"
  FieldValue value;  // the exact value behind text
  std::string unit;  // of value; empty for plain numbers and words
  // False for a setting the window shows disabled and Write leaves alone
  // (the overload levels while protection is off).
  bool inUse = true;
};

// In the window's order: the track bars, signal mode and pulse range, the
// boxes, the loss-of-signal action, overload protection and its levels.
std::vector<Field> DescribeKind3(const Kind3Values& values);
// PWM power, ProPTL time, inversion.
std::vector<Field> DescribeKind4(const Kind4Values& values);

struct FieldChange {
  Field before;
  Field after;
};

// The fields whose values differ, matched by key, in before's order. A
// field that neither side uses is no difference: writing either side leaves
// its bytes alone. A key on one side only is reported against an empty field
// (after before's keys).
std::vector<FieldChange> DiffFields(const std::vector<Field>& before,
                                    const std::vector<Field>& after);
