// Linux: a udev monitor on the hidraw subsystem, read when its socket has
// something for us. Any hidraw event only triggers a rescan of our IDs.
#include <libudev.h>

#include <QSocketNotifier>

#include "link/change_sources.h"

namespace {
class UdevChangeSource : public DeviceChangeSource {
 public:
  ~UdevChangeSource() override {
    notifier_.reset();
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
  }

  bool Start(std::function<void()> onChange) override {
    udev_ = udev_new();
    if (!udev_) return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) return false;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0)
      return false;
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0) return false;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, onChange] {
      // Take every queued event, then look once.
      while (udev_device* device = udev_monitor_receive_device(monitor_)) udev_device_unref(device);
      onChange();
    });
    return true;
  }

 private:
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
};
}  // namespace

std::vector<std::unique_ptr<DeviceChangeSource>> PlatformChangeSources() {
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  sources.push_back(std::make_unique<UdevChangeSource>());
  sources.push_back(MakePeriodicRescan());
  return sources;
}
