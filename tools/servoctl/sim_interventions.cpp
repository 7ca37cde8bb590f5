#include "sim_interventions.h"

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// Shared by every device the backend opens; devices may be used from
// several threads at once (servoctl gang).
struct Plan {
  std::mutex mutex;
  std::vector<SimIntervention> pending;
  std::vector<std::string> replugsDue;  // adapters to replug at their next report
  SimPace pace;
  std::function<void(const std::string&)> replug;
};

void Signal(int signal) {
#ifdef _WIN32
  std::raise(signal);
#else
  // To the process, as the terminal sends it: in a program with several
  // threads it reaches the one that takes it. A person's Ctrl-C takes a
  // moment to reach the servo's side; this one lets the thread that takes
  // it run before the simulated adapter answers (a little while at most:
  // a program that holds the signal back keeps it pending).
  kill(getpid(), signal);
  for (int waited = 0; waited < 50; ++waited) {
    sigset_t pending;
    if (sigpending(&pending) != 0 || !sigismember(&pending, signal)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
#endif
}

class InterveningDevice : public HidDevice {
 public:
  InterveningDevice(std::unique_ptr<HidDevice> inner, std::string path, std::shared_ptr<Plan> plan)
      : inner_(std::move(inner)), path_(std::move(path)), plan_(std::move(plan)) {}

  bool WriteReport(const Report& report) override {
    const std::uint8_t command = report[1];
    bool replugNow = false;
    {
      const std::lock_guard lock(plan_->mutex);
      replugNow = std::erase(plan_->replugsDue, path_) > 0;
    }
    if (replugNow) plan_->replug(path_);
    if (plan_->pace.reportMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(plan_->pace.reportMs));
    const bool ok = inner_->WriteReport(report);
    std::vector<SimIntervention> due;
    {
      const std::lock_guard lock(plan_->mutex);
      std::erase_if(plan_->pending, [&](const SimIntervention& i) {
        if (i.command != command || (!i.path.empty() && i.path != path_)) return false;
        due.push_back(i);
        return true;
      });
      for (const SimIntervention& i : due)
        if (i.kind == SimIntervention::Kind::Replug) plan_->replugsDue.push_back(path_);
    }
    for (const SimIntervention& i : due) {
      if (i.kind == SimIntervention::Kind::Interrupt) Signal(SIGINT);
      if (i.kind == SimIntervention::Kind::Terminate) Signal(SIGTERM);
    }
    return ok;
  }
  ReadResult ReadReport(Report& report, int waitMs) override {
    return inner_->ReadReport(report, waitMs);
  }
  std::string ProductString() override { return inner_->ProductString(); }
  void Close() override { inner_->Close(); }
  bool Lost() const override { return inner_->Lost(); }

 private:
  std::unique_ptr<HidDevice> inner_;
  std::string path_;
  std::shared_ptr<Plan> plan_;
};

class InterveningBackend : public HidBackend {
 public:
  InterveningBackend(HidBackend& inner, std::shared_ptr<Plan> plan)
      : inner_(inner), plan_(std::move(plan)) {}
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
    return inner_.Enumerate(vendorId, productId);
  }
  OpenResult Open(const std::string& path) override {
    OpenResult result = inner_.Open(path);
    if (result.device)
      result.device = std::make_unique<InterveningDevice>(std::move(result.device), path, plan_);
    return result;
  }

 private:
  HidBackend& inner_;
  std::shared_ptr<Plan> plan_;
};

}  // namespace

std::unique_ptr<HidBackend> WithInterventions(HidBackend& inner,
                                              std::vector<SimIntervention> interventions,
                                              SimPace pace,
                                              std::function<void(const std::string&)> replug) {
  auto plan = std::make_shared<Plan>();
  plan->pending = std::move(interventions);
  plan->pace = pace;
  plan->replug = std::move(replug);
  return std::make_unique<InterveningBackend>(inner, std::move(plan));
}
