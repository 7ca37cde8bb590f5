// Windows: a HID device's arrival and removal come as WM_DEVICECHANGE, but
// only to a window that asked for the HID interface class with
// RegisterDeviceNotification; without it a window sees no more than the
// DBT_DEVNODES_CHANGED broadcast, and a message-only window not even that.
// A message-only window of our own asks for the class. Qt's event loop
// dispatches every message of the UI thread, so the window's procedure runs
// there; the change is handed on through Qt's queue, so a rescan never runs
// inside whatever call let the message in. Where the window or the
// registration cannot be had, Start fails and the device controller falls
// back to the rescan timer.
#include <windows.h>
#include <dbt.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include "link/change_sources.h"

namespace {

// GUID_DEVINTERFACE_HID (hidclass.h), so that hid.dll need not be linked for
// HidD_GetHidGuid.
constexpr GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr wchar_t kWindowClass[] = L"ServoProgrammerDeviceChanges";

class WindowsChangeSource : public DeviceChangeSource {
 public:
  ~WindowsChangeSource() override {
    if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
    if (window_ != nullptr) DestroyWindow(window_);
  }

  bool Start(std::function<void()> onChange) override {
    if (QCoreApplication::instance() == nullptr) return false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return false;
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                              nullptr);
    if (window_ == nullptr) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    notification_ = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (notification_ == nullptr) {
      DestroyWindow(window_);
      window_ = nullptr;
      return false;
    }
    onChange_ = std::move(onChange);
    return true;
  }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE &&
        (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
      auto* self = reinterpret_cast<WindowsChangeSource*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self != nullptr && self->onChange_) {
        // Queued on an object of ours: a change still queued when the source
        // goes is dropped with it.
        QMetaObject::invokeMethod(
            &self->context_, [self] { self->onChange_(); }, Qt::QueuedConnection);
      }
      return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  QObject context_;
  HWND window_ = nullptr;
  HDEVNOTIFY notification_ = nullptr;
  std::function<void()> onChange_;
};

}  // namespace

std::vector<std::unique_ptr<DeviceChangeSource>> PlatformChangeSources() {
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  sources.push_back(std::make_unique<WindowsChangeSource>());
  sources.push_back(MakePeriodicRescan());
  return sources;
}
