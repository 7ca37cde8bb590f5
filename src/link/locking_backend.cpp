#include "link/locking_backend.h"

#include "link/adapter_lock.h"

namespace {

// The inner device with the lock beside it; the lock goes after the device
// is closed, so nobody else opens the adapter while we still do.
class LockedDevice : public HidDevice {
 public:
  LockedDevice(std::unique_ptr<HidDevice> inner, std::unique_ptr<AdapterLock> lock)
      : inner_(std::move(inner)), lock_(std::move(lock)) {}
  ~LockedDevice() override { Close(); }

  bool WriteReport(const Report& report) override { return inner_->WriteReport(report); }
  ReadResult ReadReport(Report& report, int waitMs) override {
    return inner_->ReadReport(report, waitMs);
  }
  std::string ProductString() override { return inner_->ProductString(); }
  void Close() override {
    inner_->Close();
    lock_->Release();
  }
  bool Lost() const override { return inner_->Lost(); }

 private:
  std::unique_ptr<HidDevice> inner_;
  std::unique_ptr<AdapterLock> lock_;
};

}  // namespace

LockingBackend::LockingBackend(std::unique_ptr<HidBackend> inner, std::string lockFolder)
    : owned_(std::move(inner)), inner_(*owned_), lockFolder_(std::move(lockFolder)) {}

LockingBackend::LockingBackend(HidBackend& inner, std::string lockFolder)
    : inner_(inner), lockFolder_(std::move(lockFolder)) {}

std::vector<HidDeviceInfo> LockingBackend::Enumerate(std::uint16_t vendorId,
                                                     std::uint16_t productId) {
  return inner_.Enumerate(vendorId, productId);
}

OpenResult LockingBackend::Open(const std::string& path) {
  OpenResult result;
  auto lock = std::make_unique<AdapterLock>(lockFolder_);
  switch (lock->Take(path)) {
    case AdapterLock::Result::Taken:
      break;
    case AdapterLock::Result::HeldElsewhere:
      result.failure = OpenFailure::InUse;
      result.reason = kInUseReason;
      return result;
    case AdapterLock::Result::Failed:
      result.failure = OpenFailure::Other;
      result.reason = "cannot take its lock: " + lock->Error();
      return result;
    case AdapterLock::Result::NodeUnreadable:
      // The node could not even be read: the open fails too, and says why
      // (no permission, gone) in the words the user is told. Should it open
      // all the same, it is not used unlocked.
      result = inner_.Open(path);
      if (result.device) {
        result.device->Close();
        result.device.reset();
        result.failure = OpenFailure::Other;
        result.reason = "cannot take its lock: " + lock->Error();
      }
      return result;
  }
  result = inner_.Open(path);
  // A failed open lets the lock go with it, here.
  if (result.device) result.device = std::make_unique<LockedDevice>(std::move(result.device), std::move(lock));
  return result;
}
