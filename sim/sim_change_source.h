#pragma once

// Tells the device controller that the simulated bus changed: once for every
// adapter plugged in or unplugged.
//
// By default the call comes synchronously, from inside SimBus::Plug or
// Unplug, which is right when those are called from a handler of their own
// (a test step, a button of the Simulator window). Where the bus may change
// in the middle of an exchange (an unplug injected while the host is talking
// to the adapter), pass a post function that defers the call to the event
// loop, for example
//   [](std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }
// so that the controller never sees a device vanish under a running handler.

#include <functional>
#include <memory>

#include "link/device_change_source.h"
#include "sim/sim_bus.h"

class SimChangeSource : public DeviceChangeSource {
 public:
  using Post = std::function<void(std::function<void()>)>;

  // The bus must outlive the source. Calls posted but not yet run when the
  // source is destroyed do nothing.
  explicit SimChangeSource(SimBus& bus, Post post = {});
  ~SimChangeSource() override;
  SimChangeSource(const SimChangeSource&) = delete;
  SimChangeSource& operator=(const SimChangeSource&) = delete;

  // True, unless SetStartFails made this a source that cannot watch (to
  // test the controller's fallback). A second Start replaces the callback.
  bool Start(std::function<void()> onChange) override;
  void SetStartFails(bool fails) { startFails_ = fails; }

 private:
  void Changed();

  SimBus& bus_;
  Post post_;
  // Shared with posted calls, which hold it weakly.
  std::shared_ptr<std::function<void()>> onChange_;
  SimBus::ListenerId listener_ = 0;
  bool startFails_ = false;
};
