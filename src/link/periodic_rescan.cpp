/*
 * Signals a possible device change on every tick of a Qt timer, for systems where nothing
 * announces a device plugged in or out.
 */
#include <QTimer>

#include "link/change_sources.h"

namespace {
class PeriodicRescan : public DeviceChangeSource {
 public:
  explicit PeriodicRescan(int intervalMs) { timer_.setInterval(intervalMs); }
  bool Start(std::function<void()> onChange) override {
    QObject::connect(&timer_, &QTimer::timeout, std::move(onChange));
    timer_.start();
    return true;
  }

 private:
  QTimer timer_;
};
}  // namespace

std::unique_ptr<DeviceChangeSource> MakePeriodicRescan(int intervalMs) {
  return std::make_unique<PeriodicRescan>(intervalMs);
}
