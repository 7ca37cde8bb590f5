// The Windows device watcher: a WM_DEVICECHANGE for the HID interface class
// reaches the device controller's callback through Qt's queue. Real
// arrivals need a device; here the message is sent to the watcher's window
// as the system would send it.
#include <windows.h>
#include <dbt.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "link/change_sources.h"

namespace {

HWND WatcherWindow() {
  // The watcher is found by its window class among message-only windows. The result is nullptr
  // when no watcher window exists.
  return FindWindowExW(HWND_MESSAGE, nullptr, L"ServoProgrammerDeviceChanges", nullptr);
}

LRESULT SendDeviceChange(HWND window, WPARAM event) {
  // Only the size and the device type of the broadcast header are filled in, which is all the
  // dispatch on DBT_DEVTYP_DEVICEINTERFACE can look at. SendMessageW returns only after the window
  // procedure has handled the message.
  DEV_BROADCAST_DEVICEINTERFACE_W device{};
  device.dbcc_size = sizeof device;
  device.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  return SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&device));
}

class WindowsChangeSourceTest : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  // QCoreApplication keeps references to argc and argv, so both are members declared before app_;
  // they are built first and outlive it.
  QCoreApplication app_{argc_, argv_};
};

TEST_F(WindowsChangeSourceTest, TheWatcherComesFirstAndTheRescanAfterIt) {
  auto sources = PlatformChangeSources();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(WatcherWindow(), nullptr);
  // Source 0 is the watcher. Its window exists only from Start until the source is destroyed.
  ASSERT_TRUE(sources[0]->Start([] {}));
  EXPECT_NE(WatcherWindow(), nullptr);
  sources.clear();
  EXPECT_EQ(WatcherWindow(), nullptr);
}

TEST_F(WindowsChangeSourceTest, ArrivalAndRemovalAskForARescanOnTheEventLoop) {
  struct Case {
    const char* name;
    WPARAM event;
    int changes;
  };
  const Case cases[] = {
      {"arrival", DBT_DEVICEARRIVAL, 1},
      {"removal", DBT_DEVICEREMOVECOMPLETE, 1},
      {"query before removal", DBT_DEVICEQUERYREMOVE, 0},
      {"device tree changed", DBT_DEVNODES_CHANGED, 0},
  };
  auto sources = PlatformChangeSources();
  int changes = 0;
  ASSERT_TRUE(sources[0]->Start([&changes] { ++changes; }));
  const HWND window = WatcherWindow();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changes = 0;
    SendDeviceChange(window, c.event);
    // The callback is posted to the Qt event queue rather than called in the window procedure.
    // Only arrival and remove-complete post it; query-remove and node changes post nothing.
    EXPECT_EQ(changes, 0) << "ran inside the window procedure";
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, c.changes);
  }
}

TEST_F(WindowsChangeSourceTest, AChangeStillQueuedWhenTheWatcherGoesIsDropped) {
  auto sources = PlatformChangeSources();
  int changes = 0;
  ASSERT_TRUE(sources[0]->Start([&changes] { ++changes; }));
  SendDeviceChange(WatcherWindow(), DBT_DEVICEARRIVAL);
  sources.clear();
  // Destroying the sources before the queue is processed must drop the posted change, so a
  // callback never runs for a watcher that is already gone.
  QCoreApplication::processEvents();
  EXPECT_EQ(changes, 0);
}

}  // namespace
