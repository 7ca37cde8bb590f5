/*
 * Maps a setting's key to the control the page shows for it: a track bar, a number box or a word
 * list, with bounds taken from control_range. Kind 3 keys are tried in order: exact names first,
 * then the word lists that depend on the signal mode, then the suffix matches. An unknown key gets
 * a default FieldControl, whose type is Switch.
 */
#include "field_ranges.h"

#include <utility>

#include "params/value_input.h"

namespace {

using Type = FieldControl::Type;
// Turns a bar position p into p*100/255 percent, so 255 shows 100 and 128 about 50.2.
constexpr double kPercentPerPosition = 100.0 / 255.0;

FieldControl Bar(int min, int max, double factor = 1.0) {
  FieldControl c;
  c.type = Type::Bar;
  c.min = min;
  c.max = max;
  c.factor = factor;
  return c;
}

FieldControl Number(double min, double max, double step) {
  FieldControl c;
  c.type = Type::Number;
  c.min = min;
  c.max = max;
  c.step = step;
  return c;
}

FieldControl Choice(std::vector<std::string> choices) {
  FieldControl c;
  c.type = Type::Choice;
  c.choices = std::move(choices);
  return c;
}

}  // namespace

FieldControl ControlFor3(const std::string& key, const Kind3Values& values) {
  using namespace control_range;
  if (key == "angle") return Bar(AngleMin, AngleMax);
  if (key == "neutral") return Bar(NeutralMin, NeutralMax);
  if (key == "damping") return Bar(DampingMin, DampingMax);
  if (key == "pwm_power") return Bar(PwmMin, PwmMax, kPercentPerPosition);
  // The lists' words are those the core reads; the pulse ranges follow the mode.
  if (std::vector<std::string> words = SettingChoices3(key, values.signalMode); !words.empty())
    return Choice(std::move(words));
  // The level edits' own ranges.
  if (key.ends_with("_time")) return Number(LevelSecondsMin, LevelSecondsMax, LevelSecondsStep);
  if (key.ends_with("_pwm")) return Number(LevelPwmMin, LevelPwmMax, LevelPwmStep);
  return {};
}

FieldControl ControlFor4(const std::string& key) {
  using namespace control_range;
  if (key == "pwm_power") return Bar(Kind4PwmMin, Kind4PwmMax, kPercentPerPosition);
  if (key == "proptl") return Bar(ProPtlMin, ProPtlMax, 0.1);
  return {};
}
