// Windows: WM_DEVICECHANGE reaches the application's native event filter;
// any device arrival or removal triggers a rescan of our IDs.
#include <windows.h>
#include <dbt.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include "link/change_sources.h"

namespace {
class WindowsChangeSource : public DeviceChangeSource, public QAbstractNativeEventFilter {
 public:
  ~WindowsChangeSource() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool Start(std::function<void()> onChange) override {
    if (!QCoreApplication::instance()) return false;
    onChange_ = std::move(onChange);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DEVICECHANGE &&
        (msg->wParam == DBT_DEVICEARRIVAL || msg->wParam == DBT_DEVICEREMOVECOMPLETE ||
         msg->wParam == DBT_DEVNODES_CHANGED) &&
        onChange_)
      onChange_();
    return false;
  }

 private:
  std::function<void()> onChange_;
};
}  // namespace

std::vector<std::unique_ptr<DeviceChangeSource>> PlatformChangeSources() {
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  sources.push_back(std::make_unique<WindowsChangeSource>());
  sources.push_back(MakePeriodicRescan());
  return sources;
}
