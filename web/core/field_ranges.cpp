#include "field_ranges.h"

namespace {

using Type = FieldControl::Type;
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
  if (key == "sensitivity") return Choice({"Ultra High", "High", "Midium", "Low"});
  if (key == "signal_mode") return Choice({"Narrow Band", "SANWA SSR", "Standard"});
  if (key == "pulse_range") {
    // Narrow band and SSR have one range each; the standard mode three.
    if (values.signalMode == SignalMode::NarrowBand) return Choice({"450~1050"});
    if (values.signalMode == SignalMode::Ssr) return Choice({"130~470"});
    return Choice({"500~2500", "900~2100", "1100~1900"});
  }
  if (key == "lost_signal") return Choice({"Release", "Keep Position", "Go Neutral Position"});
  // The level edits' own ranges.
  if (key.ends_with("_time")) return Number(0.0, 10.5, 0.1);
  if (key.ends_with("_pwm")) return Number(29.0, 100.0, 0.1);
  return {};
}

FieldControl ControlFor4(const std::string& key) {
  using namespace control_range;
  if (key == "pwm_power") return Bar(Kind4PwmMin, Kind4PwmMax, kPercentPerPosition);
  if (key == "proptl") return Bar(ProPtlMin, ProPtlMax, 0.1);
  return {};
}
