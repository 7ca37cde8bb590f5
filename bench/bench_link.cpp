// What the host itself spends on the servo poll and on Read and Write, with
// the simulated adapter answering at once and the prescribed 25 ms pauses
// made no-ops: the time the program adds on top of USB and the pauses.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "params/servo_link.h"
#include "ratio_reporter.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"

namespace {

// A front end that shows nothing: only the link's own work is measured.
class QuietUi : public ServoUi {
 public:
  void AppendLine(const std::string&) override {}
  void ClearLog() override {}
  void ShowConnection(bool) override {}
  void SetIdentityLabel(IdentityLabel, const std::string&) override {}
  void SetPollTimer(bool) override {}
  void SelectPage(LinkState::Kind) override {}
  void SetDefaultEnabled(bool) override {}
  void ShowBlock(LinkState::Kind, const ParameterBlock&) override {}
  void PatchBlock(LinkState::Kind, ParameterBlock& block) override { block[4] = 100; }
};

struct Rig {
  Rig() {
    adapter.PlugServo(SimServo(3));
    servo.jv1.Start();
    bus.Plug(adapter);
    servo.poll.tmr1Timer();  // the servo is found; later ticks are quiet
    if (!link.AdapterReady || !link.ServoPresent) std::abort();
  }
  static std::vector<std::unique_ptr<DeviceChangeSource>> Sources(SimBus& bus) {
    std::vector<std::unique_ptr<DeviceChangeSource>> sources;
    sources.push_back(std::make_unique<SimChangeSource>(bus));
    return sources;
  }
  // The simulator records every report; keep that from growing without end.
  void Forget() { adapter.ClearLog(); }

  SimBus bus;
  SimAdapter& adapter = bus.AddAdapter();
  SimBackend backend{bus};
  LinkState link;
  QuietUi ui;
  ParameterBlock image{};
  ServoLink servo{link, backend, Sources(bus), ui, image, [](int) {}};
};

// Runs one step of the rig per iteration; the simulator's record of the
// reports is dropped outside the timing, so it never grows without end.
void Measure(benchmark::State& state, void (*step)(Rig&)) {
  Rig rig;
  for (auto _ : state) {
    step(rig);
    state.PauseTiming();
    rig.Forget();
    state.ResumeTiming();
  }
}

void QuietTick(Rig& rig) { rig.servo.poll.tmr1Timer(); }
void Read(Rig& rig) { rig.servo.commands.imgReadClick(); }
void Write(Rig& rig) { rig.servo.commands.img5Click(); }

void PrintRatio(const RatioReporter& reporter, const char* name, double targetSeconds) {
  const auto seconds = reporter.SecondsPerIteration(name, RatioReporter::Clock::Cpu);
  if (!seconds) return;  // filtered out
  std::printf("RATIO %s %.3f\n", name, *seconds / targetSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("poll-quiet-tick", Measure, QuietTick);
  benchmark::RegisterBenchmark("read-host", Measure, Read);
  benchmark::RegisterBenchmark("write-host", Measure, Write);
  RatioReporter reporter;
  if (!RunBenchmarks(argc, argv, reporter)) return 1;
  PrintRatio(reporter, "poll-quiet-tick", 50e-6);
  PrintRatio(reporter, "read-host", 1e-3);
  PrintRatio(reporter, "write-host", 1e-3);
  return 0;
}
