// The host's own time per record of a firmware update: a 64 KiB image (4096
// data lines of 16 bytes, an erase line before every 1 KiB page) flashed on
// the simulated servo, which answers at once, by the real window on the
// offscreen platform. Everything counts: loading the file, the payloads, the
// memo's progress line and handling the window's events between exchanges.
//
// Target: 20 us per record, 2 % of the 1 ms that one exchange takes at
// least on USB full speed. The ratio is taken on the process's CPU time: on
// a loaded machine the wall clock also counts the time others had the CPU.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/file_dialog.h"
#include "app/main_window.h"
#include "app/servo_application.h"
#include "cipher/txaes.h"
#include "firmware/firmware_key.h"
#include "ratio_reporter.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"

namespace {

constexpr int kDataLines = 4096;
constexpr int kPages = 64;
constexpr int kRecords = kDataLines + kPages;
constexpr double kTargetSeconds = 20e-6;

std::string HexLine(unsigned address, const std::uint8_t* data, int count) {
  std::string line = ":";
  char pair[3];
  unsigned sum = 0;
  auto put = [&](unsigned byte) {
    std::snprintf(pair, sizeof pair, "%02X", byte & 0xFF);
    line += pair;
    sum += byte;
  };
  put(count);
  put(address >> 8);
  put(address);
  put(0);
  for (int i = 0; i < count; ++i) put(data[i]);
  put(0x100 - (sum & 0xFF));
  return line;
}

// Writes the image's container and returns its path.
std::string PackedImage(const std::filesystem::path& folder) {
  std::mt19937 random(7);
  std::string text = "@3301SIM K3\r\n";
  for (int page = 0; page < kPages; ++page) {
    char erase[8];
    std::snprintf(erase, sizeof erase, "$%02X%02X", page, page);
    text += std::string(erase) + "\r\n";
    for (int line = 0; line < kDataLines / kPages; ++line) {
      std::uint8_t data[16];
      for (auto& b : data) b = static_cast<std::uint8_t>(random());
      text += HexLine(static_cast<unsigned>(page * 1024 + line * 16), data, 16) + "\r\n";
    }
  }
  text += ":00000001FF\r\n";
  const std::string plain = (folder / "image.txt").string();
  const std::string packed = (folder / "image.sfw").string();
  std::ofstream(plain, std::ios::binary) << text;
  const auto key = FirmwareKey();
  if (!TXAes().AESEncFile(plain.c_str(), packed.c_str(), key.data())) std::abort();
  return packed;
}

class ChosenFile : public FileDialog {
 public:
  ChosenFile(const QString& filter, QString path) : FileDialog(Mode::Open, filter), path_(path) {}
  bool Execute(QWidget*) override {
    FileName = path_;
    return true;
  }

 private:
  QString path_;
};

void Update(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("bench-fw-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const std::string image = PackedImage(folder);

  SimBus bus;
  SimBackend backend(bus);
  SimAdapter& adapter = bus.AddAdapter();
  adapter.PlugServo(SimServo(3));
  TForm1::Devices devices;
  devices.backend = &backend;
  devices.sources.push_back(std::make_unique<SimChangeSource>(bus));
  TForm1 form(std::move(devices));
  form.show();
  QCoreApplication::processEvents();
  bus.Plug(adapter);
  form.tmr1Timer();
  form.dlgOpen1 =
      std::make_unique<ChosenFile>(form.dlgOpen1->Filter, QString::fromStdString(image));

  for (auto _ : state) {
    form.imgUPFClick();
    state.PauseTiming();
    if (!form.cxm1->toPlainText().endsWith(QStringLiteral("Success Update!"))) {
      state.SkipWithError("the update did not succeed");
      break;
    }
    adapter.ClearLog();  // the simulator records every report
    form.cxm1->clear();
    state.ResumeTiming();
  }
  state.counters["records"] = kRecords;
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ServoApplication app(argc, argv);
  benchmark::RegisterBenchmark("update-host", Update)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  if (!RunBenchmarks(argc, argv, reporter)) return 1;
  const auto cpu = reporter.SecondsPerIteration("update-host", RatioReporter::Clock::Cpu);
  const auto real = reporter.SecondsPerIteration("update-host", RatioReporter::Clock::Real);
  if (cpu && real) {
    const double perRecord = *cpu / kRecords;
    std::printf("host time per record: %.2f us CPU, %.2f us wall clock\n", perRecord * 1e6,
                *real / kRecords * 1e6);
    std::printf("RATIO update-host-per-record %.3f\n", perRecord / kTargetSeconds);
  }
  return 0;
}
