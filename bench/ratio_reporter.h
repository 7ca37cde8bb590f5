#pragma once

// A console reporter that also keeps each benchmark's bytes_per_second and
// its time per iteration, so main can print RATIO lines at the end: our
// throughput as a fraction of OpenSSL's, or a time against its target.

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
  // Seconds per iteration on the given clock; median when repeated.
  enum class Clock { Cpu, Real };
  std::optional<double> SecondsPerIteration(const std::string& name, Clock clock) const;

 private:
  struct Rate {
    double value = 0;
    bool isMedian = false;
  };
  std::map<std::string, Rate> rates_;
  std::map<std::string, Rate> cpuTimes_;
  std::map<std::string, Rate> realTimes_;
};

// Parses the benchmark options, runs the registered benchmarks through
// reporter and flushes their table, so RATIO lines printed afterwards come
// last. False on an unrecognised option.
bool RunBenchmarks(int& argc, char** argv, RatioReporter& reporter);
