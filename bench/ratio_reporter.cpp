#include "ratio_reporter.h"

#include <unistd.h>

#include <cstdio>

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const auto counter = run.counters.find("bytes_per_second");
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
