// servoctl gang against one servoctl on one adapter, on simulated adapters
// that take a few milliseconds over each report (each firmware record, each
// chunk of a block) as real ones do. Each adapter works on its own, so a bench of eight should
// take about as long as one:
//   RATIO gang_update_8 <wall time of gang update on 8 / update on 1>  (goal <= 1.25)
//   RATIO gang_write_8  <wall time of gang write on 8 / write on 1>    (goal <= 1.25)
//   RATIO gang_memory_8 <peak memory of gang update on 8 / update on 1> (goal <= 2)
// Each figure is the median of five runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  long maxRssKiB = 0;
  bool ok = false;
};

Run Once(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(SERVOCTL_PATH));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, SERVOCTL_PATH, &actions, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// Medians of time and peak memory; false when a run failed.
bool Median(const std::vector<std::string>& args, double& seconds, double& rss) {
  std::vector<double> times, sizes;
  for (int i = 0; i < 5; ++i) {
    const Run run = Once(args);
    if (!run.ok) return false;
    times.push_back(run.seconds);
    sizes.push_back(static_cast<double>(run.maxRssKiB));
  }
  std::sort(times.begin(), times.end());
  std::sort(sizes.begin(), sizes.end());
  seconds = times[2];
  rss = sizes[2];
  return true;
}

}  // namespace

int main() {
  const std::string pace = "3";  // ms per report
  const std::string settings = "/tmp/bench-gang-" + std::to_string(getpid()) + ".svo";
  if (!Once({"--sim", "read", settings}).ok) {
    std::fprintf(stderr, "bench_gang: cannot make %s\n", settings.c_str());
    return 1;
  }
  double oneUpdate = 0, oneUpdateRss = 0, gangUpdate = 0, gangUpdateRss = 0;
  double oneWrite = 0, ignored = 0, gangWrite = 0;
  const bool ok =
      Median({"--sim", "--sim-pace-ms", pace, "update", SAMPLE_SFW_PATH}, oneUpdate,
             oneUpdateRss) &&
      Median({"--sim", "--sim-adapters", "8", "--sim-pace-ms", pace, "gang", "update",
              SAMPLE_SFW_PATH},
             gangUpdate, gangUpdateRss) &&
      Median({"--sim", "--sim-pace-ms", pace, "write", settings}, oneWrite, ignored) &&
      Median({"--sim", "--sim-adapters", "8", "--sim-pace-ms", pace, "gang", "write", settings},
             gangWrite, ignored);
  unlink(settings.c_str());
  if (!ok) {
    std::fprintf(stderr, "bench_gang: a run of servoctl failed\n");
    return 1;
  }
  std::printf("update on 1: %.3f s, %.0f KiB; gang update on 8: %.3f s, %.0f KiB\n", oneUpdate,
              oneUpdateRss, gangUpdate, gangUpdateRss);
  std::printf("write on 1: %.3f s; gang write on 8: %.3f s\n", oneWrite, gangWrite);
  std::printf("RATIO gang_update_8 %.3f\n", gangUpdate / oneUpdate);
  std::printf("RATIO gang_write_8 %.3f\n", gangWrite / oneWrite);
  std::printf("RATIO gang_memory_8 %.3f\n", gangUpdateRss / oneUpdateRss);
  return 0;
}
