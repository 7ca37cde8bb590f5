/*
 * Turns kind-3 and kind-4 editor values into Field lists and compares two such lists. Values are
 * clamped first; each setting's label text is then split at ": " into the window's name and shown
 * text, while value keeps the exact number or word behind it. Switches show On or Off with a bool
 * value, and list settings keep their shown word as value. DiffFields matches fields by key and
 * reports changed, removed and added ones.
 */
#include "params/value_fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "params/editor_texts.h"

namespace {

// The window's value labels read "Name: value"; splitting them keeps the
// names and texts here exactly the window's.
Field FromLabel(std::string key, std::string_view label, FieldValue value, std::string unit) {
  // With no ": " in the label, colon is npos: substr(0, npos) takes the whole label as the name
  // and the text stays empty.
  const std::size_t colon = label.find(": ");
  Field field;
  field.key = std::move(key);
  field.name = std::string(label.substr(0, colon));
  // colon + 2 skips the colon and its space: "Name: 12" gives name "Name" and text "12".
  field.text = colon == std::string_view::npos ? std::string() : std::string(label.substr(colon + 2));
  field.value = std::move(value);
  field.unit = std::move(unit);
  return field;
}

Field Make(std::string key, std::string name, std::string text, FieldValue value,
           std::string unit = {}, bool inUse = true) {
  return Field{std::move(key), std::move(name), std::move(text), std::move(value), std::move(unit),
               inUse};
}

Field Switch(std::string key, std::string name, bool on) {
  return Make(std::move(key), std::move(name), on ? "On" : "Off", on);
}

// One decimal, as the level edits show their values.
std::string OneDecimal(double value) {
  std::array<char, 64> buffer{};
  // One digit after the point, so 3 shows as "3.0" and 0.5 as "0.5".
  std::snprintf(buffer.data(), buffer.size(), "%.1f", value);
  return buffer.data();
}

std::string SignalModeText(SignalMode mode) {
  switch (mode) {
    case SignalMode::NarrowBand: return "Narrow Band";
    case SignalMode::Ssr: return "SANWA SSR";
    // Standard breaks out to the return below, as does any value outside the three cases.
    case SignalMode::Standard: break;
  }
  return "Standard";
}

// For the standard mode the returned view points into storage, so storage must outlive every use
// of the view; DescribeKind3 declares it just before FromLabel copies the text.
std::string_view PulseRangeLabel(SignalMode mode, int ppmRange, std::string& storage) {
  if (mode == SignalMode::NarrowBand) return kNarrowBandRangeText;
  if (mode == SignalMode::Ssr) return kSsrRangeText;
  storage = PpmRangeLabelText(ppmRange);
  return storage;
}

std::string LostSignalText(LostSignalAction action) {
  switch (action) {
    case LostSignalAction::Release: return "Release";
    case LostSignalAction::KeepPosition: return "Keep Position";
    case LostSignalAction::GoNeutral: break;
  }
  return "Go Neutral Position";  // the list writes any other item as this one
}

// Track bar position out of 255 as a percentage: 255 gives 100, 100 gives about 39.22.
double PercentOf(int position) { return position * 100.0 / 255.0; }

}  // namespace

std::vector<Field> DescribeKind3(const Kind3Values& given) {
  // Works on Clamped(given), not the input, so every field describes the clamped values.
  const Kind3Values v = Clamped(given);
  std::vector<Field> fields;
  fields.push_back(FromLabel("angle", AngleLabelText(v.angle), v.angle, {}));
  fields.push_back(FromLabel("neutral", NeutralLabelText(v.neutral), v.neutral, {}));
  fields.push_back(FromLabel("damping", DampingLabelText(v.damping), v.damping, {}));
  fields.push_back(FromLabel("pwm_power", PwmLabelText(v.pwm), PercentOf(v.pwm), "%"));
  // Sensitivity's value is its shown word, so the empty value passed here is replaced by the text.
  Field sensitivity = FromLabel("sensitivity", SensitivityLabelText(v.sensitivity), {}, {});
  sensitivity.value = sensitivity.text;
  fields.push_back(std::move(sensitivity));

  const std::string mode = SignalModeText(v.signalMode);
  fields.push_back(Make("signal_mode", "Signal Mode", mode, mode));
  std::string storage;
  Field range = FromLabel("pulse_range", PulseRangeLabel(v.signalMode, v.ppmRange, storage), {}, "us");
  constexpr std::string_view kUs = " us";
  // A text ending in " us" loses it, so the value is the bare range word that ApplySettings3 also
  // accepts.
  std::string span = range.text;
  if (span.ends_with(kUs)) span.resize(span.size() - kUs.size());
  range.value = span;
  fields.push_back(std::move(range));

  fields.push_back(Switch("soft_start", "Soft Start", v.softStart));
  fields.push_back(Switch("inversion", "Inversion", v.inversion));
  const std::string lost = LostSignalText(v.lostSignal);
  fields.push_back(Make("lost_signal", "Lose PPM Protection", lost, lost));
  fields.push_back(Switch("overload_protection", "Over Load Protection", v.overload));
  // Two fields per level, time then PWM, whose inUse follows overload protection so that
  // DiffFields ignores levels while both sides have it off.
  for (int i = 0; i < kOverloadLevelCount; ++i) {
    const std::string number = std::to_string(i + 1);
    const OverloadLevel& level = v.levels[static_cast<std::size_t>(i)];
    fields.push_back(Make("level" + number + "_time", "Level " + number + " Time",
                          OneDecimal(level.seconds) + " s", level.seconds, "s", v.overload));
    fields.push_back(Make("level" + number + "_pwm", "Level " + number + " PWM",
                          OneDecimal(level.pwmPercent) + " %", level.pwmPercent, "%", v.overload));
  }
  return fields;
}

std::vector<Field> DescribeKind4(const Kind4Values& given) {
  const Kind4Values v = Clamped(given);
  // ProPTL is kept in tenths of a second: position 25 gives 2.5 s.
  return {
      FromLabel("pwm_power", PwmLabelText(v.pwm), PercentOf(v.pwm), "%"),
      FromLabel("proptl", ProPtlLabelText(v.proPtl), v.proPtl * 0.1, "s"),
      Switch("inversion", "Inversion", v.inversion),
  };
}

std::vector<FieldChange> DiffFields(const std::vector<Field>& before,
                                    const std::vector<Field>& after) {
  const auto find = [](const std::vector<Field>& fields, const std::string& key) {
    return std::find_if(fields.begin(), fields.end(),
                        [&key](const Field& f) { return f.key == key; });
  };
  // A missing side is reported as a field with the same key, name and unit, no text, an empty
  // string value and inUse false.
  const auto absent = [](const Field& present) {
    return Field{present.key, present.name, {}, std::string(), present.unit, false};
  };
  std::vector<FieldChange> changes;
  for (const Field& b : before) {
    const auto a = find(after, b.key);
    if (a == after.end()) {
      changes.push_back({b, absent(b)});
    } else if ((b.inUse || a->inUse) && b.value != a->value) {
      changes.push_back({b, *a});
    }
  }
  // Keys found only in after are appended after all of before's changes.
  for (const Field& a : after) {
    if (find(before, a.key) == before.end()) changes.push_back({absent(a), a});
  }
  return changes;
}
