#pragma once

// One session with an adapter, as a user has it: the adapter arrives and is
// checked, the poll runs, Read, Write and Default, the poll again, and the
// firmware update. The device fuzzer runs it on an adapter whose answers
// are the fuzzer's bytes; make_device_seed runs it on the simulator and
// records the answers in the same format.
//
// Input format: one byte of choices (see SessionChoices), then per call on
// the device, in call order:
//   write: one byte, bit 0 set fails the write
//   read:  one byte, its value modulo 4: 1 times out, 2 fails, 0 and 3 give
//          the 64 bytes that follow (missing ones read as 0)
// Once the input is used up, every write and read fails.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/hid_device.h"

class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return position_ >= size_; }
  // 0 once used up.
  std::uint8_t Next() { return Empty() ? 0 : data_[position_++]; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

struct SessionChoices {
  bool switchedAdapter = false;  // the product string holds "1.2"
  bool confirmModel = false;     // the answer to the model question
  int file = 0;                  // FirmwareFile, modulo its count

  static SessionChoices FromByte(std::uint8_t byte);
  std::uint8_t ToByte() const;
};

// The files the update may be given.
enum FirmwareFile { kCancelled, kSoundImage, kDamagedImage, kNoContainer, kFirmwareFileCount };

// Writes the firmware files into the scratch folder; call once.
void PrepareFirmwareFiles();

std::string ProductFor(const SessionChoices& choices);

// Runs the session; returns the status log, for the seed maker to show.
std::vector<std::string> RunSession(HidBackend& backend, const SessionChoices& choices);

// An adapter that answers with the bytes of a ByteSource.
class FuzzDevice : public HidDevice {
 public:
  FuzzDevice(ByteSource& source, std::string product)
      : source_(source), product_(std::move(product)) {}
  bool WriteReport(const Report& report) override;
  ReadResult ReadReport(Report& report, int waitMs) override;
  std::string ProductString() override { return product_; }
  void Close() override {}

 private:
  ByteSource& source_;
  std::string product_;
};

// One adapter, always present, opened as a FuzzDevice.
class FuzzBackend : public HidBackend {
 public:
  FuzzBackend(ByteSource& source, std::string product)
      : source_(source), product_(std::move(product)) {}
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  OpenResult Open(const std::string& path) override;

 private:
  ByteSource& source_;
  std::string product_;
};
