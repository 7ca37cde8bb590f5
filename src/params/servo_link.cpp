/*
 * Builds the link's parts in declaration order so that each sharing the one link state finds its
 * predecessors made; attach takes io and jv1, so both must stay declared above it.
 */
#include "params/servo_link.h"

ServoLink::ServoLink(LinkState& link, HidBackend& backend,
                     std::vector<std::unique_ptr<DeviceChangeSource>> sources, ServoUi& ui,
                     ParameterBlock& blockImage, Transactions::PauseFn pause)
    : io(link, std::move(pause)),
      jv1(backend, std::move(sources)),
      attach(link, io, jv1, ui),
      poll(link, io, ui),
      commands(link, io, ui, blockImage) {
  // Unplugs and a lost device both end at attach: io reports the loss to jv1 with the held
  // adapter's path.
  jv1.OnArrival = [this](const HidDeviceInfo& device) { attach.jv1Arrival(device); };
  jv1.OnDeviceUnplug = [this](const HidDeviceInfo& device) { attach.jv1DeviceUnplug(device); };
  io.OnDeviceLost = [this, &link] { jv1.DeviceLost(link.AdapterPath); };
}

ServoLink::~ServoLink() { attach.Release(); }
