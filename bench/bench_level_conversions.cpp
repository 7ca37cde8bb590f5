// The parameter core's extended-precision conversions, computed exactly in
// integers. Where long double is the x87 type, the former long double
// expressions run beside them as a yardstick; RATIO lines give exact / x87.
// A block needs a handful of these, so even a few times slower is nothing
// against one USB round trip; the numbers are here to keep it that way.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "params/editor_texts.h"
#include "params/field_codecs.h"
#include "params/level_conversions.h"
#include "ratio_reporter.h"

namespace {

// 256 edit values of a few seconds, as timeByte meets them.
double Level(int i) { return (i & 0xFF) * 0.0413; }

void Percent(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(percent(static_cast<std::uint8_t>(++i)));
}
void TimeByte(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(timeByte(Level(++i)));
}
void PpmRange(benchmark::State& state) {
  int i = 10000;
  for (auto _ : state) benchmark::DoNotOptimize(PpmRangeIndex(static_cast<std::uint16_t>(++i)));
}
void AngleSsr(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(AngleSsrOff(++i & 0xFF));
}
void Percent_Text(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(PercentText(++i & 0xFF));
}

#if LDBL_MANT_DIG == 64
// The expressions as they were, for comparison only; kept out of line like
// the library's, so that neither side is folded into the loop.
[[gnu::noinline]] float X87Percent(std::uint8_t b) { return static_cast<float>(static_cast<long double>(b * 100) * (1.0L / 255.0L)); }
[[gnu::noinline]] std::uint8_t X87TimeByte(double v) {
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return 0;
  const long double product = static_cast<long double>(static_cast<float>(v)) * 9.80392156862745161L;
  if (std::fabs(product) > FLT_MAX) return 0;
  return static_cast<std::uint8_t>(static_cast<int>(std::fmod(static_cast<float>(product), 256.0f)));
}
[[gnu::noinline]] int X87PpmRange(std::uint16_t w) {
  const float us = static_cast<float>(w * (8.0L / 49.0L));
  return us > 2450.0f ? 0 : us > 2005.0f ? 1 : 2;
}
[[gnu::noinline]] int X87AngleSsr(int a) { return static_cast<int>(std::trunc(a * static_cast<long double>(2.47))); }
[[gnu::noinline]] std::string X87PercentText(int p) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1Lf", static_cast<long double>(p) * 100.0L * (1.0L / 255.0L));
  return buffer;
}

void X87_Percent(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(X87Percent(static_cast<std::uint8_t>(++i)));
}
void X87_TimeByte(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(X87TimeByte(Level(++i)));
}
void X87_PpmRange(benchmark::State& state) {
  int i = 10000;
  for (auto _ : state) benchmark::DoNotOptimize(X87PpmRange(static_cast<std::uint16_t>(++i)));
}
void X87_AngleSsr(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(X87AngleSsr(++i & 0xFF));
}
void X87_Percent_Text(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(X87PercentText(++i & 0xFF));
}
#endif

struct Pair {
  const char* name;
  void (*exact)(benchmark::State&);
  void (*x87)(benchmark::State&);
};

}  // namespace

int main(int argc, char** argv) {
#if LDBL_MANT_DIG == 64
  const Pair pairs[] = {{"percent", Percent, X87_Percent},
                        {"timeByte", TimeByte, X87_TimeByte},
                        {"PpmRangeIndex", PpmRange, X87_PpmRange},
                        {"AngleSsrOff", AngleSsr, X87_AngleSsr},
                        {"PercentText", Percent_Text, X87_Percent_Text}};
#else
  const Pair pairs[] = {{"percent", Percent, nullptr},
                        {"timeByte", TimeByte, nullptr},
                        {"PpmRangeIndex", PpmRange, nullptr},
                        {"AngleSsrOff", AngleSsr, nullptr},
                        {"PercentText", Percent_Text, nullptr}};
#endif
  for (const Pair& p : pairs) {
    benchmark::RegisterBenchmark((std::string(p.name) + "/exact").c_str(), p.exact);
    if (p.x87) benchmark::RegisterBenchmark((std::string(p.name) + "/x87").c_str(), p.x87);
  }
  RatioReporter reporter;
  if (!RunBenchmarks(argc, argv, reporter)) return 1;
  for (const Pair& p : pairs) {
    const auto exact = reporter.SecondsPerIteration(std::string(p.name) + "/exact", RatioReporter::Clock::Cpu);
    const auto x87 = reporter.SecondsPerIteration(std::string(p.name) + "/x87", RatioReporter::Clock::Cpu);
    if (exact && x87) std::printf("RATIO %s-exact-vs-x87 %.2f\n", p.name, *exact / *x87);
  }
  return 0;
}
