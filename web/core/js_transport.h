#pragma once

// The adapter through the browser: HidBackend and HidDevice over the page's
// WebHID transport (Module.servoHid, web/src/webhid_transport.ts). The
// transport listens from open() on and queues input reports; a read here
// takes the queued one at once or suspends the core (ASYNCIFY) until one
// comes, the wait ends or the device goes. Reports cross as the 64 bytes
// hidapi gives, report ID first; the transport strips and restores it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/device_change_source.h"
#include "link/hid_device.h"

class JsBackend : public HidBackend {
 public:
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  OpenResult Open(const std::string& path) override;
};

// The page calls Changed() on WebHID's connect and disconnect events and
// after the chooser granted a device.
class JsChangeSource : public DeviceChangeSource {
 public:
  bool Start(std::function<void()> onChange) override;
  void Changed();

 private:
  std::function<void()> onChange_;
};

// The pause between block chunks on a real adapter: the core waits while the
// browser goes on.
void JsSleep(int ms);
// Lets the page paint when a frame's time has passed since it last did;
// returns at once otherwise, so that a fast exchange pays nothing.
void JsLetPagePaint();
