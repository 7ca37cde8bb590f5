/*
 * Reacts to the adapter's arrival and unplug, keeping the shared LinkState and the window in step.
 * An arrival with the adapter's IDs checks the device out unless one is already held, confirms its
 * mode, then announces the adapter and starts the poll. A failed open resets the display, stops
 * the poll and names the reason. An unplug clears readiness, stops the poll, releases the device
 * and resets the identity labels.
 */
#include "link/adapter_attach.h"

#include <array>

#include "link/command_codes.h"
#include "link/servo_identity.h"

namespace {
constexpr std::uint16_t kModeBlockSize = 32;
constexpr std::uint16_t kModeWriteAddress = 256;
}  // namespace

AdapterAttach::AdapterAttach(LinkState& link, Transactions& io, DeviceController& jv1, LinkUi& ui)
    : link_(link), io_(io), jv1_(jv1), ui_(ui) {}

void AdapterAttach::jv1Arrival(const HidDeviceInfo& device) {
  if (device.vendorId != kAdapterVendorId || device.productId != kAdapterProductId) return;
  OpenResult checkout;
  if (!link_.AdapterDevice) {
    checkout = jv1_.CheckOutByID(kAdapterVendorId, kAdapterProductId, link_.AdapterPath);
    link_.AdapterDevice = std::move(checkout.device);
  }
  // The open result is copied first and cleared at once whenever a device is held, so it survives
  // only when none was obtained. With a device already held, checkout stays default.
  link_.AdapterOpenFailure = checkout.failure;
  link_.AdapterOpenReason = checkout.reason;
  if (link_.AdapterDevice) {
    link_.AdapterOpenFailure = OpenFailure::None;
    link_.AdapterOpenReason.clear();
    AdapterAttached();
    // Servo presence is reset after the announcement, so the newly attached adapter starts with no
    // servo.
    link_.ServoWasPresent = false;
    link_.ServoPresent = false;
    return;
  }
  AdapterRemoved();
  ui_.SetPollTimer(false);
  // Without a word the user would only see nothing happen; on Linux this is
  // nearly always a missing udev rule.
  if (const std::string line = OpenFailureLine(checkout.failure, checkout.reason); !line.empty())
    ui_.AppendLine(line);
}

std::string AdapterAttach::OpenFailureLine(OpenFailure failure, const std::string& reason) {
  switch (failure) {
    case OpenFailure::PermissionDenied: return kPermissionDeniedLine;
    case OpenFailure::InUse: return kInUseLine;
    case OpenFailure::Other: return "Cannot open the adapter: " + reason;
    // None and Gone give an empty string, so no line is written for them.
    case OpenFailure::None:
    case OpenFailure::Gone: break;
  }
  return {};
}

void AdapterAttach::AdapterAttached() {
  // On a failed mode check the device stays held, but AdapterReady and the poll are not set. With
  // AdapterAnnounced false, a later removal prints no remove line.
  if (!CheckAdapter()) {
    link_.AdapterAnnounced = false;
    return;
  }
  link_.AdapterAnnounced = true;
  link_.AdapterReady = true;
  ui_.ClearLog();
  ui_.AppendLine("Info:" + link_.AdapterDevice->ProductString());
  ui_.AppendLine("Adapter plug-in!");
  // The window talks to one adapter; with more plugged in, say which.
  if (const std::size_t present = jv1_.Present().size(); present > 1)
    ui_.AppendLine(std::to_string(present) + " adapters present; using " + link_.AdapterPath +
                   ". Close it in other programs or use servoctl gang for the rest.");
  ui_.ShowConnection(true);
  ui_.SetPollTimer(true);
}

bool AdapterAttach::CheckAdapter() {
  std::array<std::uint8_t, kModeBlockSize> mode{};
  if (!io_.ReadBlock(command::AdapterModeRead, 0, mode.data(), kModeBlockSize)) return false;
  // Any nonzero mode other than 1 is refused without writing the block back.
  if (mode[0] != 0) return mode[0] == 1;
  // Mode 0: write the block back to switch it; only the mode read afterwards
  // counts, a failed read leaves the first answer's 0 in place.
  io_.WriteBlock(command::AdapterModeWrite, kModeWriteAddress, mode.data(), kModeBlockSize);
  io_.ReadBlock(command::AdapterModeRead, 0, mode.data(), kModeBlockSize);
  if (mode[0] != 1) return false;
  ui_.AppendLine("Initial read parameter!");
  return true;
}

void AdapterAttach::jv1DeviceUnplug(const HidDeviceInfo&) {
  // Readiness is cleared and the poll stopped before the device is closed and checked in.
  link_.AdapterReady = false;
  ui_.SetPollTimer(false);
  Release();
  AdapterRemoved();
}

void AdapterAttach::Release() {
  if (!link_.AdapterDevice) return;
  link_.AdapterDevice->Close();
  link_.AdapterDevice.reset();
  jv1_.CheckIn(link_.AdapterPath);
  link_.AdapterPath.clear();
}

void AdapterAttach::AdapterRemoved() {
  link_.AdapterReady = false;
  ui_.ShowConnection(false);
  if (link_.AdapterAnnounced) ui_.AppendLine("Adapter remove!");
  link_.ServoWasPresent = false;
  link_.ServoPresent = false;
  ui_.SetIdentityLabel(IdentityLabel::Name3, kServoNameCaption);
  ui_.SetIdentityLabel(IdentityLabel::Manufacture3, kManufactureCaption);
  ui_.SetIdentityLabel(IdentityLabel::Firmware3, kFirmwareCaption);
  ui_.SetIdentityLabel(IdentityLabel::Name4, kServoNameCaption);
  ui_.SetIdentityLabel(IdentityLabel::Manufacture4, kManufactureCaption);
  ui_.SetIdentityLabel(IdentityLabel::Firmware4, kFirmwareCaption);
}
