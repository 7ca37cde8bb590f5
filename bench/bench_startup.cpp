// Start-up of the program against a bare Qt Widgets window of the same size:
// the wall-clock time from fork to the window mapped on the X server, and
// the peak resident memory the process reached by then. Runs under an X
// server (xvfb-run); it listens on the root window for the map itself, so
// nothing polls.
//
//   xvfb-run -a build/bin/bench_startup [RUNS]
//
// Prints each program's median time and memory, then
//   RATIO startup <program's median time / bare window's>
//   RATIO memory <program's median peak / bare window's>
// and the same two ratios against the bare window with a line of text.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double ms = 0;
  double peakMiB = 0;
};

class RootWatcher {
 public:
  RootWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~RootWatcher() { xcb_disconnect(connection_); }
  bool Ok() const { return !xcb_connection_has_error(connection_); }

  // Blocks until a top-level window is mapped; false on a lost connection.
  bool WaitForMap() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
      std::free(event);
      if (mapped) return true;
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

bool Start(RootWatcher& watcher, const std::string& program, Sample& sample) {
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const bool mapped = watcher.WaitForMap();
  sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  sample.peakMiB = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  return mapped;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  RootWatcher watcher;
  if (!watcher.Ok()) {
    std::fprintf(stderr, "bench_startup: no X server; run it under xvfb-run -a\n");
    return 1;
  }
  const std::string dir = [&] {
    const std::string self = argv[0];
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
  }();
  // The program and its yardsticks: the bare window the goals are set
  // against, and the same window with a line of text and a button, which
  // shows what any window with words on it pays (fonts, accessibility).
  constexpr int kPrograms = 3;
  const std::string programs[kPrograms] = {dir + "/servo-programmer", dir + "/bench_bare_window",
                                           dir + "/bench_text_window"};
  std::vector<double> ms[kPrograms], peak[kPrograms];
  // Interleaved, so that a busy moment of the machine hits all alike.
  for (int run = 0; run < runs; ++run) {
    for (int p = 0; p < kPrograms; ++p) {
      Sample sample;
      if (!Start(watcher, programs[p], sample)) {
        std::fprintf(stderr, "bench_startup: %s showed no window\n", programs[p].c_str());
        return 1;
      }
      // The first start fills the file cache; it is not counted.
      if (run == 0) continue;
      ms[p].push_back(sample.ms);
      peak[p].push_back(sample.peakMiB);
    }
  }
  if (runs == 1) return 0;
  const char* names[kPrograms] = {"servo-programmer", "bare window", "window with text"};
  for (int p = 0; p < kPrograms; ++p)
    std::printf("%-18s median %7.1f ms to a mapped window, peak %6.1f MiB (%d runs)\n", names[p],
                Median(ms[p]), Median(peak[p]), runs - 1);
  std::printf("RATIO startup %.3f\n", Median(ms[0]) / Median(ms[1]));
  std::printf("RATIO memory %.3f\n", Median(peak[0]) / Median(peak[1]));
  std::printf("against the window with text: startup %.3f, memory %.3f\n",
              Median(ms[0]) / Median(ms[2]), Median(peak[0]) / Median(peak[2]));
  return 0;
}
