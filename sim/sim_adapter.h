#pragma once

// A simulated programming adapter, seen from the device side: it takes one
// command report at a time, carries the command out on itself or on the servo
// behind it, and queues exactly one answer (unless a fault says otherwise).
// It records every report both ways. Everything runs on the caller's thread;
// nothing here is thread-safe, as nothing in the program needs it to be.
//
// How the adapter reads the commands:
// - 145 AdapterModeRead (block form): the 32-byte mode block; byte 0 is the
//   mode (0, 1 or 2).
// - 144 AdapterModeWrite: byte 2 of the report is the mode asked for, 0 or 1.
//   So the block write at address 256 (byte 2 = 1) switches mode 0 to 1, and
//   the firmware update's bare reports (byte 2 = 0, later 1) switch the mode
//   there and back. Answered with status 1; any other byte 2 is refused.
// - 138 Identify: the servo's type byte and three version bytes.
// - 205 ReadParameters, 203 WriteParameters (block form): the servo's block.
// - 90 RestoreDefaults: the servo's one-byte answer (0xAA when restored).
// - 128 to 131 (the firmware update): passed to the servo's boot loader.
// - Any other command: status 0.
// Without a servo every servo command gets the no-servo answer (status 1,
// error 1 unless set otherwise). A block range outside the mode block or the
// parameter block, or a chunk length of 0 or over 59, gets status 0.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "sim/report_log.h"
#include "sim/sim_chaos.h"
#include "sim/sim_faults.h"
#include "sim/sim_servo.h"

class SimAdapter {
 public:
  static constexpr std::size_t kModeBlockSize = 32;
  using ModeBlock = std::array<std::uint8_t, kModeBlockSize>;
  static constexpr const char* kDefaultProduct = "USB Servo Programmer";

  // Adapters are made by SimBus::AddAdapter, which gives each its path.
  SimAdapter(std::string path, std::string product);
  SimAdapter(const SimAdapter&) = delete;
  SimAdapter& operator=(const SimAdapter&) = delete;

  // --- On the bus --------------------------------------------------------
  const std::string& Path() const { return path_; }
  std::uint16_t VendorId() const { return vendorId_; }
  std::uint16_t ProductId() const { return productId_; }
  // Another pair than the adapter's own makes a device the host must ignore.
  void SetIds(std::uint16_t vendorId, std::uint16_t productId);
  const std::string& Product() const { return product_; }
  void SetProduct(std::string product) { product_ = std::move(product); }
  // Plugging goes through SimBus, which tells the host.
  bool Plugged() const { return plugged_; }
  // Counts plug-ins; a device opened before the last one is dead.
  std::uint64_t PlugCount() const { return plugCount_; }
  // Opening this adapter fails (default: permission denied, as without the
  // udev rule) until AllowOpen.
  void RefuseOpen(OpenFailure failure = OpenFailure::PermissionDenied,
                  std::string reason = "Permission denied");
  void AllowOpen();
  OpenFailure OpenRefusal() const { return openRefusal_; }
  const std::string& OpenRefusalReason() const { return openRefusalReason_; }
  // Successful opens so far.
  int OpenCount() const { return openCount_; }

  // --- Mode block ----------------------------------------------------------
  std::uint8_t Mode() const { return modeBlock_[0]; }
  void SetMode(std::uint8_t mode) { modeBlock_[0] = mode; }
  const ModeBlock& ModeBlockBytes() const { return modeBlock_; }
  void SetModeBlock(const ModeBlock& block) { modeBlock_ = block; }
  // False: mode writes are answered with status 1 but change nothing.
  void SetModeSwitchTakes(bool takes) { modeSwitchTakes_ = takes; }
  bool ModeSwitchTakes() const { return modeSwitchTakes_; }

  // --- The servo behind it -------------------------------------------------
  SimServo& Servo() { return servo_; }
  const SimServo& Servo() const { return servo_; }
  bool ServoPlugged() const { return servoPlugged_; }
  void PlugServo() { servoPlugged_ = true; }
  // Puts another servo in and plugs it.
  void PlugServo(const SimServo& servo);
  void UnplugServo() { servoPlugged_ = false; }
  void SetNoServoAnswer(std::uint8_t status, std::uint8_t error);
  std::uint8_t NoServoStatus() const { return noServoStatus_; }
  std::uint8_t NoServoError() const { return noServoError_; }

  // --- Faults and recording ------------------------------------------------
  SimFaults& Faults() { return faults_; }
  // A seeded share of answers harmed at random, beside the armed faults.
  SimChaos& Chaos() { return chaos_; }
  // Command reports received and answers taken, in order.
  const std::vector<RecordedReport>& Log() const { return log_; }
  // Only the command reports, in order.
  std::vector<Report> Received() const;
  // Every read of the host, answered or not.
  const std::vector<RecordedRead>& Reads() const { return reads_; }
  void ClearLog();
  // Answers queued and not yet read.
  std::size_t PendingAnswers() const { return pending_.size(); }

  // --- Host side: SimDevice calls these ---------------------------------------
  // One output report. False when a fault makes the write fail.
  bool HostWrite(const Report& report);
  // Takes the next queued answer; TimedOut when none is readable. Never
  // waits: waiting is the device's business.
  HidDevice::ReadResult HostRead(Report& report, int waitMs);

 private:
  friend class SimBus;
  friend class SimBackend;
  void SetPlugged(bool plugged);
  void CountOpen() { ++openCount_; }

  // The protocol: one answer for one command report.
  Report Answer(const Report& command);

  struct Pending {
    Report answer;
    std::uint8_t command;
    int hiddenForReads;  // reads that still time out before it shows
  };

  std::string path_;
  std::string product_;
  std::uint16_t vendorId_ = kAdapterVendorId;
  std::uint16_t productId_ = kAdapterProductId;
  bool plugged_ = false;
  std::uint64_t plugCount_ = 0;
  OpenFailure openRefusal_ = OpenFailure::None;
  std::string openRefusalReason_;
  int openCount_ = 0;

  ModeBlock modeBlock_;
  bool modeSwitchTakes_ = true;

  SimServo servo_;
  bool servoPlugged_ = false;
  std::uint8_t noServoStatus_;
  std::uint8_t noServoError_;

  SimFaults faults_;
  SimChaos chaos_;
  std::deque<Pending> pending_;
  std::vector<RecordedReport> log_;
  std::vector<RecordedRead> reads_;
};
