#pragma once

// The one narrow road to an adapter: write a report, read a report with a
// bounded wait, the product string, close. The hidapi device and the
// simulator's device both implement it; nothing above it knows which.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::size_t kReportSize = 64;
// Byte 0 is the report ID in both directions.
using Report = std::array<std::uint8_t, kReportSize>;

inline constexpr std::uint16_t kAdapterVendorId = 0x0471;
inline constexpr std::uint16_t kAdapterProductId = 0x13AA;

class HidDevice {
 public:
  enum class ReadResult { Ok, TimedOut, Failed };

  virtual ~HidDevice() = default;
  // Sends one 64-byte output report as it is (byte 0 = report ID).
  virtual bool WriteReport(const Report& report) = 0;
  // Waits at most waitMs (0: do not wait) for the next input report and
  // copies it, report ID first, into report. Failed when the device fails or
  // has gone.
  virtual ReadResult ReadReport(Report& report, int waitMs) = 0;
  // The USB product string; empty when it cannot be read.
  virtual std::string ProductString() = 0;
  // Idempotent; the device is unusable afterwards.
  virtual void Close() = 0;
  // True once a failed write or read has shown that the device itself is
  // gone (pulled out, perhaps already back under the same path), as opposed
  // to an answer that did not come.
  virtual bool Lost() const { return false; }
};

struct HidDeviceInfo {
  std::string path;  // identifies the device for as long as it is plugged in
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::string product;
};

// Why a device could not be opened, so that the user can be told.
// InUse: another program holds the adapter (its lock), so we must not
// write to it.
enum class OpenFailure { None, PermissionDenied, Gone, InUse, Other };

struct OpenResult {
  std::unique_ptr<HidDevice> device;  // null on failure
  OpenFailure failure = OpenFailure::None;
  std::string reason;  // the system's words, for messages
};

// Finds and opens devices of one kind (hidapi, or the simulator).
class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // Only devices with these IDs: enumerating every HID device has side
  // effects on some machines.
  virtual std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId,
                                               std::uint16_t productId) = 0;
  virtual OpenResult Open(const std::string& path) = 0;
};
