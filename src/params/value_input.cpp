/*
 * Reads setting changes named by key against the fields that DescribeKind3 or DescribeKind4 give
 * for the current values, and applies them to editor values or a parameter block. ReadAll first
 * checks every key and reads each input as its field's type, marking those equal to what is shown;
 * ApplySettings3 and ApplySettings4 then check ranges and store only the changed ones, stopping at
 * the first refusal. SettingsToBlock runs this on the values read from a block and writes them
 * back only when they changed. Every refusal is a message naming the key; success is an empty
 * string.
 */
#include "params/value_input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "params/editor_texts.h"
#include "params/value_fields.h"

namespace {

std::string Number(double value) {
  std::array<char, 64> buffer{};
  // Up to ten significant digits with trailing zeros dropped, so 60.0 prints as "60" and 0.1 as
  // "0.1".
  std::snprintf(buffer.data(), buffer.size(), "%.10g", value);
  return buffer.data();
}

std::string Lower(std::string text) {
  // Each char goes through unsigned char first, since tolower on a negative char value is
  // undefined.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  // A separator goes only between items: {"a", "b"} gives "a, b".
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

const char* TypeName(const SettingInput& input) {
  if (std::holds_alternative<bool>(input)) return "true or false";
  if (std::holds_alternative<double>(input)) return "a number";
  return "a string";
}

// The input as the field's type wants it, or why not.
std::string AsBool(const std::string& key, const SettingChange& change, bool& out) {
  // A bool is taken whatever fromText says.
  if (const bool* b = std::get_if<bool>(&change.value)) {
    out = *b;
    return {};
  }
  // Only command-line text is read as a switch; a JSON string such as "on" gets the type refusal
  // below.
  if (const std::string* text = std::get_if<std::string>(&change.value); text && change.fromText) {
    const std::string word = Lower(*text);
    for (const char* on : {"on", "true", "yes", "1"})
      if (word == on) return out = true, std::string();
    for (const char* off : {"off", "false", "no", "0"})
      if (word == off) return out = false, std::string();
    return key + ": '" + *text + "' is neither on nor off";
  }
  return key + ": expected true or false, got " + TypeName(change.value);
}

std::string AsNumber(const std::string& key, const SettingChange& change, double& out) {
  if (const double* d = std::get_if<double>(&change.value)) {
    out = *d;
  } else if (const std::string* text = std::get_if<std::string>(&change.value);
             text && change.fromText) {
    const char* end = text->data() + text->size();
    // The whole text must be consumed: "60" is read, "60s" stops short of end and "" is refused by
    // the empty check.
    const auto [at, error] = std::from_chars(text->data(), end, out);
    if (text->empty() || error != std::errc() || at != end)
      return key + ": '" + *text + "' is not a number";
  } else {
    return key + ": expected a number, got " + TypeName(change.value);
  }
  // Refuses infinities and NaN, whether they came as a JSON number or as text that from_chars
  // read.
  if (!std::isfinite(out)) return key + ": expected a finite number";
  return {};
}

std::string AsWord(const std::string& key, const SettingChange& change, std::string& out) {
  // Any string is taken here with or without fromText; whether it names a choice is checked later
  // by WordIn.
  if (const std::string* text = std::get_if<std::string>(&change.value)) {
    out = *text;
    return {};
  }
  return key + ": expected a string, got " + TypeName(change.value);
}

// A whole number within [low, high], unit for the message.
std::string WholeIn(const std::string& key, double value, int low, int high, int& out) {
  // A fraction is refused before the range: 12.5 is reported as not whole even when it lies within
  // range.
  if (value != std::floor(value)) return key + ": " + Number(value) + " is not a whole number";
  if (value < low || value > high)
    return key + ": " + Number(value) + " is out of range " + std::to_string(low) + " to " +
           std::to_string(high);
  out = static_cast<int>(value);
  return {};
}

// A track bar position in 1/255 of full power from percent.
std::string PowerIn(const std::string& key, double percent, int low, int high, int& out) {
  // Percent becomes the nearest position out of 255 and the range is checked on that position: 50
  // % gives 127.5, rounded to 128.
  const double position = std::round(percent * 255.0 / 100.0);
  if (position < low || position > high)
    return key + ": " + Number(percent) + " % is out of range " + PercentText(low) + " to " +
           PercentText(high) + " %";
  out = static_cast<int>(position);
  return {};
}

// Index of the word among the names, matched without regard to case.
template <std::size_t N>
std::string WordIn(const std::string& key, const std::string& word,
                   const std::array<const char*, N>& names, int& out) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < N; ++i) {
    // Case is ignored on both sides, so "narrow band" matches "Narrow Band"; list is only returned
    // once every name has been added.
    if (Lower(word) == Lower(names[i])) {
      out = static_cast<int>(i);
      return {};
    }
    list.push_back(names[i]);
  }
  return key + ": '" + word + "' is none of " + Joined(list);
}

// The order is the list's: WordIn returns the position, which is stored as the sensitivity index
// or cast to SignalMode or LostSignalAction.
constexpr std::array<const char*, 4> kSensitivityNames{"Ultra High", "High", "Midium", "Low"};
constexpr std::array<const char*, 3> kModeNames{"Narrow Band", "SANWA SSR", "Standard"};
constexpr std::array<const char*, 3> kLostSignalNames{"Release", "Keep Position",
                                                      "Go Neutral Position"};
// The standard mode's ranges by index, then the fixed ones of narrow band and SSR.
constexpr std::array<const char*, 5> kRangeNames{"500~2500", "900~2100", "1100~1900", "450~1050",
                                                 "130~470"};

// Linear search; the first field with the key wins.
const Field* FindField(const std::vector<Field>& fields, const std::string& key) {
  for (const Field& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

// The input read as the field's type; `same` when it is what the field shows.
struct Read {
  bool b = false;
  double number = 0.0;
  std::string word;
  // Set only when the input was read without error and equals the field's value; such changes are
  // skipped, so a shown value outside its range is kept as it is.
  bool same = false;
};

std::string ReadAs(const Field& field, const SettingChange& change, Read& read) {
  std::string why;
  if (const bool* shown = std::get_if<bool>(&field.value)) {
    why = AsBool(field.key, change, read.b);
    read.same = why.empty() && read.b == *shown;
  } else if (const int* shownInt = std::get_if<int>(&field.value)) {
    why = AsNumber(field.key, change, read.number);
    // A track bar position is compared as a double, so 128 matches position 128 and 128.4 does
    // not.
    read.same = why.empty() && read.number == *shownInt;
  } else if (const double* shownNumber = std::get_if<double>(&field.value)) {
    why = AsNumber(field.key, change, read.number);
    // Exact comparison: 39.2 against a shown 39.2157 is not the same, but PowerIn then rounds it
    // back to the same position.
    read.same = why.empty() && read.number == *shownNumber;
  } else {
    why = AsWord(field.key, change, read.word);
    std::string word = read.word;
    constexpr std::string_view kUs = " us";
    // A pulse range given with " us" is trimmed so that it matches the trimmed shown word and the
    // range names.
    if (field.unit == "us" && word.ends_with(kUs)) word.resize(word.size() - kUs.size());
    read.word = word;
    read.same = why.empty() && Lower(word) == Lower(std::get<std::string>(field.value));
  }
  return why;
}

std::string UnknownKey(const std::string& key, int kind) {
  // The refusal lists every key the kind has, in the window's order.
  return "unknown setting '" + key + "'; a kind-" + std::to_string(kind) +
         " servo has " + Joined(SettingKeys(kind));
}

// Checks keys once each and reads every change against the shown fields.
std::string ReadAll(int kind, const std::vector<Field>& fields,
                    const std::vector<SettingChange>& changes, std::vector<Read>& reads) {
  // Unknown keys are refused before duplicates; on success reads[i] belongs to changes[i], which
  // the apply loops rely on.
  std::set<std::string> seen;
  for (const SettingChange& change : changes) {
    const Field* field = FindField(fields, change.key);
    if (!field) return UnknownKey(change.key, kind);
    if (!seen.insert(change.key).second) return change.key + " is given twice";
    Read read;
    if (std::string why = ReadAs(*field, change, read); !why.empty()) return why;
    reads.push_back(read);
  }
  return {};
}

// The angle the window's track bar holds after the mode boxes go from one
// mode to the other: the box of the old mode is unchecked first.
int RescaledAngle(int angle, SignalMode from, SignalMode to) {
  // The window's bar clamps the angle after each step, so every step here clamps too.
  const auto bar = [](int a) {
    return std::clamp(a, control_range::AngleMin, control_range::AngleMax);
  };
  if (from == to) return angle;
  // The old mode's box is unchecked before the new one is checked: narrow band to SSR goes through
  // AngleNarrowBandOff and then AngleSsrOn.
  if (from == SignalMode::NarrowBand) angle = bar(AngleNarrowBandOff(angle));
  if (from == SignalMode::Ssr) angle = bar(AngleSsrOff(angle));
  if (to == SignalMode::NarrowBand) angle = bar(AngleNarrowBandOn(angle));
  if (to == SignalMode::Ssr) angle = bar(AngleSsrOn(angle));
  return angle;
}

}  // namespace

std::vector<std::string> SettingKeys(int kind) {
  std::vector<std::string> keys;
  // Keys come from describing default values, and any kind other than 4 gets the kind-3 keys.
  const std::vector<Field> fields =
      kind == 4 ? DescribeKind4(Kind4Values{}) : DescribeKind3(Kind3Values{});
  for (const Field& f : fields) keys.push_back(f.key);
  return keys;
}

std::vector<std::string> SettingChoices3(const std::string& key, SignalMode mode) {
  // words copies names[from, to), a half-open slice of the array.
  const auto words = [](const auto& names, std::size_t from, std::size_t to) {
    return std::vector<std::string>(names.begin() + from, names.begin() + to);
  };
  if (key == "sensitivity") return words(kSensitivityNames, 0, kSensitivityNames.size());
  if (key == "signal_mode") return words(kModeNames, 0, kModeNames.size());
  if (key == "lost_signal") return words(kLostSignalNames, 0, kLostSignalNames.size());
  if (key == "pulse_range") {
    // Narrow band offers only index 3 and SSR only index 4, the same fixed indices ApplySettings3
    // enforces.
    if (mode == SignalMode::NarrowBand) return words(kRangeNames, 3, 4);
    if (mode == SignalMode::Ssr) return words(kRangeNames, 4, 5);
    return words(kRangeNames, 0, 3);
  }
  return {};
}

std::string ApplySettings3(const std::vector<SettingChange>& changes, Kind3Values& values) {
  using namespace control_range;
  // The shown values are kept to rescale the angle at the end; the fields describe them clamped,
  // so `same` compares against clamped values.
  const Kind3Values shown = values;
  const std::vector<Field> fields = DescribeKind3(shown);
  std::vector<Read> reads;
  if (std::string why = ReadAll(3, fields, changes, reads); !why.empty()) return why;

  bool angleGiven = false;
  bool levelChanged = false;
  std::string rangeKey;
  int rangeIndex = -1;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::string& key = changes[i].key;
    const Read& r = reads[i];
    // Set before the same check, so an angle given equal to the shown one still stops the rescale
    // below.
    if (key == "angle") angleGiven = true;
    if (r.same) continue;
    std::string why;
    int index = 0;
    if (key == "angle") {
      // WholeIn writes into values only when it succeeds, but earlier keys may already have
      // changed values when a later one is refused.
      why = WholeIn(key, r.number, AngleMin, AngleMax, values.angle);
    } else if (key == "neutral") {
      why = WholeIn(key, r.number, NeutralMin, NeutralMax, values.neutral);
    } else if (key == "damping") {
      why = WholeIn(key, r.number, DampingMin, DampingMax, values.damping);
    } else if (key == "pwm_power") {
      why = PowerIn(key, r.number, PwmMin, PwmMax, values.pwm);
    } else if (key == "sensitivity") {
      why = WordIn(key, r.word, kSensitivityNames, values.sensitivity);
    } else if (key == "signal_mode") {
      why = WordIn(key, r.word, kModeNames, index);
      values.signalMode = static_cast<SignalMode>(index);
    } else if (key == "pulse_range") {
      // The range is only recorded here and checked after the loop against the final signal mode,
      // so the order of signal_mode and pulse_range does not matter.
      why = WordIn(key, r.word, kRangeNames, rangeIndex);
      rangeKey = r.word;
    } else if (key == "soft_start") {
      values.softStart = r.b;
    } else if (key == "inversion") {
      values.inversion = r.b;
    } else if (key == "lost_signal") {
      why = WordIn(key, r.word, kLostSignalNames, index);
      values.lostSignal = static_cast<LostSignalAction>(index);
    } else if (key == "overload_protection") {
      values.overload = r.b;
    } else {
      // level<N>_time or level<N>_pwm: the level edits' own ranges.
      OverloadLevel& level = values.levels[static_cast<std::size_t>(key[5] - '1')];
      const bool time = key.ends_with("_time");
      const double low = time ? control_range::LevelSecondsMin : control_range::LevelPwmMin;
      const double high = time ? control_range::LevelSecondsMax : control_range::LevelPwmMax;
      const char* unit = time ? " s" : " %";
      // The value is stored even when out of range, but the refusal returns right after.
      if (r.number < low || r.number > high)
        why = key + ": " + Number(r.number) + unit + " is out of range " + Number(low) + " to " +
              Number(high) + unit;
      (time ? level.seconds : level.pwmPercent) = r.number;
      levelChanged = true;
    }
    if (!why.empty()) return why;
  }

  // A pulse range given is the standard mode's choice; narrow band and SSR
  // have one range each.
  if (rangeIndex >= 0) {
    // The indices of narrow band's and SSR's single ranges in kRangeNames; -1 marks the standard
    // mode.
    const int fixed = values.signalMode == SignalMode::NarrowBand ? 3
                      : values.signalMode == SignalMode::Ssr      ? 4
                                                                  : -1;
    // The standard mode accepts indices 0 to 2 only.
    if (fixed < 0 && rangeIndex > 2)
      return "pulse_range: " + rangeKey + " is not a range of the Standard signal mode (" +
             "500~2500, 900~2100 or 1100~1900)";
    if (fixed >= 0 && rangeIndex != fixed)
      return "pulse_range: the " + std::string(kModeNames[static_cast<int>(values.signalMode)]) +
             " signal mode has only " + kRangeNames[fixed];
    // Only the standard mode stores a range; naming narrow band's or SSR's own range changes
    // nothing.
    if (fixed < 0) values.ppmRange = rangeIndex;
  }
  // Checked on the final state, so switching overload_protection on in the same list allows level
  // changes.
  if (levelChanged && !values.overload)
    return "the overload levels are not in use while overload_protection is off";
  // With no angle given, a change from Standard to Narrow Band passes the angle through
  // AngleNarrowBandOn and clamps it to the bar.
  if (!angleGiven) values.angle = RescaledAngle(values.angle, shown.signalMode, values.signalMode);
  return {};
}

std::string ApplySettings4(const std::vector<SettingChange>& changes, Kind4Values& values) {
  using namespace control_range;
  const std::vector<Field> fields = DescribeKind4(values);
  std::vector<Read> reads;
  if (std::string why = ReadAll(4, fields, changes, reads); !why.empty()) return why;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::string& key = changes[i].key;
    const Read& r = reads[i];
    if (r.same) continue;
    std::string why;
    if (key == "pwm_power") {
      why = PowerIn(key, r.number, Kind4PwmMin, Kind4PwmMax, values.pwm);
    } else if (key == "proptl") {
      // Seconds become tenths: 2.54 gives 25.4, rounded to 25.
      const double position = std::round(r.number * 10.0);
      if (position < ProPtlMin || position > ProPtlMax)
        why = key + ": " + Number(r.number) + " s is out of range " + SecondsText(ProPtlMin) +
              " to " + SecondsText(ProPtlMax) + " s";
      // Clamped to 0..255 before the cast, so the conversion stays in range even when the value is
      // refused.
      values.proPtl = static_cast<int>(std::clamp(position, 0.0, 255.0));
    } else {
      // Only inversion is left, since ReadAll accepted the key among the three fields.
      values.inversion = r.b;
    }
    if (!why.empty()) return why;
  }
  return {};
}

std::string SettingsToBlock(int kind, const ParameterBlock& base,
                            const std::vector<SettingChange>& changes, ParameterBlock& out) {
  // out starts as base and keeps it also when a refusal is returned.
  out = base;
  if (kind == 4) {
    const Kind4Values shown = BlockToValues4(base);
    Kind4Values values = shown;
    if (std::string why = ApplySettings4(changes, values); !why.empty()) return why;
    // Unchanged values skip ValuesToBlock4, so out stays base byte for byte.
    if (values != shown) ValuesToBlock4(values, out);
    return {};
  }
  const Kind3Values shown = BlockToValues3(base);
  Kind3Values values = shown;
  if (std::string why = ApplySettings3(changes, values); !why.empty()) return why;
  if (values != shown) ValuesToBlock3(values, out);
  return {};
}
