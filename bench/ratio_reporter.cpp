/*
 * Records, per benchmark name, the seconds per iteration on both clocks and the bytes_per_second
 * counter as runs are reported, then hands the runs on to the console table. The lookups answer
 * from those maps, so they are meant for after RunBenchmarks returns.
 */
#include "ratio_reporter.h"

#include <unistd.h>

#include <cstdio>

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (!run.error_occurred) {
      // Mean and stddev aggregates are skipped; a median replaces a single run's value, and once a
      // median is stored no later single run overwrites it.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Aggregate || median) {
        // Adjusted times are in the run's own time unit; dividing by its multiplier gives seconds,
        // e.g. 2.5 in milliseconds over 1e3 is 0.0025 s.
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        Rate& cpu = cpuTimes_[run.run_name.str()];
        if (median || !cpu.isMedian) cpu = Rate{run.GetAdjustedCPUTime() / unit, median};
        Rate& real = realTimes_[run.run_name.str()];
        if (median || !real.isMedian) real = Rate{run.GetAdjustedRealTime() / unit, median};
      }
    }
    const auto counter = run.counters.find("bytes_per_second");
    // Errored runs and runs without the counter store no rate, so BytesPerSecond returns nullopt
    // for them.
    if (run.error_occurred || counter == run.counters.end()) continue;
    const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
    Rate& rate = rates_[run.run_name.str()];
    if (isMedian || !rate.isMedian) rate = Rate{counter->second.value, isMedian};
  }
  ConsoleReporter::ReportRuns(runs);
}

std::optional<double> RatioReporter::BytesPerSecond(const std::string& name) const {
  const auto it = rates_.find(name);
  if (it == rates_.end()) return std::nullopt;
  return it->second.value;
}

std::optional<double> RatioReporter::SecondsPerIteration(const std::string& name,
                                                         Clock clock) const {
  const auto& times = clock == Clock::Cpu ? cpuTimes_ : realTimes_;
  const auto it = times.find(name);
  if (it == times.end()) return std::nullopt;
  return it->second.value;
}

bool RunBenchmarks(int& argc, char** argv, RatioReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::fflush(stdout);
  return true;
}
