// Writes seeds for the device fuzzer: the session of device_session.h on the
// simulated adapter and kind-3 servo, every write result and answer recorded
// in the fuzzer's input format, one file per choice of firmware file. Prints each session's status log, so a seed that stops early is
// seen at once.
//
//   make_device_seed FOLDER

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "device_session.h"
#include "scratch_folder.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"

namespace {

// Passes every call to the simulator and appends the bytes FuzzDevice would need to repeat the
// same answers.
class RecordingDevice : public HidDevice {
 public:
  RecordingDevice(std::unique_ptr<HidDevice> inner, std::vector<std::uint8_t>& out)
      : inner_(std::move(inner)), out_(out) {}
  bool WriteReport(const Report& report) override {
    const bool ok = inner_->WriteReport(report);
    // 1 for a failed write, matching FuzzDevice's bit-0 rule.
    out_.push_back(ok ? 0 : 1);
    return ok;
  }
  ReadResult ReadReport(Report& report, int waitMs) override {
    const ReadResult result = inner_->ReadReport(report, waitMs);
    switch (result) {
      case ReadResult::Ok:
        // 0 means Ok to FuzzDevice (0 % 4), followed by the full report.
        out_.push_back(0);
        out_.insert(out_.end(), report.begin(), report.end());
        break;
      case ReadResult::TimedOut:
        out_.push_back(1);
        break;
      case ReadResult::Failed:
        // 2 % 4 is read back as Failed.
        out_.push_back(2);
        break;
    }
    return result;
  }
  std::string ProductString() override { return inner_->ProductString(); }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<HidDevice> inner_;
  std::vector<std::uint8_t>& out_;
};

// Enumerate consumes no input in FuzzBackend, so only opened devices are wrapped.
class RecordingBackend : public HidBackend {
 public:
  RecordingBackend(HidBackend& inner, std::vector<std::uint8_t>& out) : inner_(inner), out_(out) {}
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
    return inner_.Enumerate(vendorId, productId);
  }
  OpenResult Open(const std::string& path) override {
    OpenResult result = inner_.Open(path);
    if (result.device)
      result.device = std::make_unique<RecordingDevice>(std::move(result.device), out_);
    return result;
  }

 private:
  HidBackend& inner_;
  std::vector<std::uint8_t>& out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_device_seed FOLDER\n");
    return 2;
  }
  PrepareFirmwareFiles();
  int written = 0;
  for (int file = 0; file < kFirmwareFileCount; ++file) {
    {
      SessionChoices choices;
      choices.file = file;
      // Confirming the model lets the update get past its model question.
      choices.confirmModel = true;
      SimBus bus;
      SimAdapter& adapter = bus.AddAdapter(ProductFor(choices));
      adapter.PlugServo(SimServo(3));
      bus.Plug(adapter);
      SimBackend sim(bus);
      // The choices byte must come first, as the fuzzer reads it before any device call.
      std::vector<std::uint8_t> bytes{choices.ToByte()};
      RecordingBackend backend(sim, bytes);
      const std::vector<std::string> memo = RunSession(backend, choices);

      const std::string name = std::string(argv[1]) + "/session-file" + std::to_string(file);
      std::printf("%s (%zu bytes):\n", name.c_str(), bytes.size());
      for (const std::string& line : memo) std::printf("  %s\n", line.c_str());
      std::FILE* out = std::fopen(name.c_str(), "wb");
      if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
          std::fclose(out) != 0) {
        std::perror(name.c_str());
        return 1;
      }
      ++written;
    }
  }
  return written > 0 ? 0 : 1;
}
