/*
 * Wraps a backend so that calls from several threads take turns on one mutex. With Devices::Too,
 * each opened device is wrapped as well and shares that same mutex. A device call then waits for
 * any Enumerate, Open or other device call, and they wait for it.
 */
#include "link/serialized_backend.h"

namespace {

class SerializedDevice : public HidDevice {
 public:
  SerializedDevice(std::unique_ptr<HidDevice> inner, std::shared_ptr<std::mutex> turn)
      : inner_(std::move(inner)), turn_(std::move(turn)) {}
  ~SerializedDevice() override { Close(); }

  bool WriteReport(const Report& report) override {
    const std::lock_guard lock(*turn_);
    return inner_->WriteReport(report);
  }
  ReadResult ReadReport(Report& report, int waitMs) override {
    const std::lock_guard lock(*turn_);
    return inner_->ReadReport(report, waitMs);
  }
  std::string ProductString() override {
    const std::lock_guard lock(*turn_);
    return inner_->ProductString();
  }
  void Close() override {
    const std::lock_guard lock(*turn_);
    inner_->Close();
  }
  bool Lost() const override {
    const std::lock_guard lock(*turn_);
    return inner_->Lost();
  }

 private:
  std::unique_ptr<HidDevice> inner_;
  // Shared ownership keeps the mutex alive for a device that outlives the backend that opened it.
  std::shared_ptr<std::mutex> turn_;
};

}  // namespace

SerializedBackend::SerializedBackend(HidBackend& inner, Devices devices)
    : inner_(inner), devices_(devices), turn_(std::make_shared<std::mutex>()) {}

std::vector<HidDeviceInfo> SerializedBackend::Enumerate(std::uint16_t vendorId,
                                                        std::uint16_t productId) {
  const std::lock_guard lock(*turn_);
  return inner_.Enumerate(vendorId, productId);
}

OpenResult SerializedBackend::Open(const std::string& path) {
  // The turn is held across both the inner open and the wrapping. Only a device that actually
  // opened is wrapped.
  const std::lock_guard lock(*turn_);
  OpenResult result = inner_.Open(path);
  if (result.device && devices_ == Devices::Too)
    result.device = std::make_unique<SerializedDevice>(std::move(result.device), turn_);
  return result;
}
