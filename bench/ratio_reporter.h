#pragma once

// A console reporter that also keeps each benchmark's bytes_per_second, so
// main can print our throughput as a fraction of OpenSSL's at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal, so redirected output stays plain text.
  RatioReporter();

  void ReportRuns(const std::vector<Run>& runs) override;

  // Throughput of the named benchmark: its median when repetitions were
  // asked for, else its one run.
  std::optional<double> BytesPerSecond(const std::string& name) const;

 private:
  struct Rate {
    double value = 0;
    bool isMedian = false;
  };
  std::map<std::string, Rate> rates_;
};
