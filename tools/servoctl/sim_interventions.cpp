#include "sim_interventions.h"

#include <csignal>

namespace {

// Shared by every device the backend opens: each intervention happens once
// in the run, whichever device is open then.
struct Plan {
  SimInterventions what;
  std::function<void()> replug;
  bool replugDue = false;
};

class InterveningDevice : public HidDevice {
 public:
  InterveningDevice(std::unique_ptr<HidDevice> inner, std::shared_ptr<Plan> plan)
      : inner_(std::move(inner)), plan_(std::move(plan)) {}

  bool WriteReport(const Report& report) override {
    Plan& plan = *plan_;
    if (plan.replugDue) {
      plan.replugDue = false;
      plan.replug();
    }
    const std::uint8_t command = report[1];
    const bool ok = inner_->WriteReport(report);
    if (plan.what.replugAfter == command) {
      plan.what.replugAfter.reset();
      plan.replugDue = true;
    }
    if (plan.what.interruptAt == command) {
      plan.what.interruptAt.reset();
      std::raise(SIGINT);
    }
    if (plan.what.terminateAt == command) {
      plan.what.terminateAt.reset();
      std::raise(SIGTERM);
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
      result.device = std::make_unique<InterveningDevice>(std::move(result.device), plan_);
    return result;
  }

 private:
  HidBackend& inner_;
  std::shared_ptr<Plan> plan_;
};

}  // namespace

std::unique_ptr<HidBackend> WithInterventions(HidBackend& inner, const SimInterventions& what,
                                              std::function<void()> replug) {
  auto plan = std::make_shared<Plan>();
  plan->what = what;
  plan->replug = std::move(replug);
  return std::make_unique<InterveningBackend>(inner, std::move(plan));
}
