#pragma once

// A scripted stand-in for an adapter: records what the host writes and how
// long it waits, and answers through a responder the test sets.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "link/hid_device.h"

class FakeDevice : public HidDevice {
 public:
  // Called for every written report; the answers it returns become readable.
  std::function<std::vector<Report>(const Report&)> respond;
  bool failWrites = false;
  bool failReads = false;

  std::vector<Report> written;
  std::vector<int> waits;  // the wait of every read, in order
  std::deque<Report> pending;
  bool closed = false;
  std::string product = "Fake Adapter";

  bool WriteReport(const Report& report) override {
    if (failWrites || closed) return false;
    written.push_back(report);
    if (respond)
      for (const Report& answer : respond(report)) pending.push_back(answer);
    return true;
  }
  ReadResult ReadReport(Report& report, int waitMs) override {
    waits.push_back(waitMs);
    if (failReads || closed) return ReadResult::Failed;
    if (pending.empty()) return ReadResult::TimedOut;
    report = pending.front();
    pending.pop_front();
    return ReadResult::Ok;
  }
  std::string ProductString() override { return product; }
  void Close() override { closed = true; }
};

// An answer report: report ID, status, error, then data from byte 5.
inline Report Answer(std::uint8_t status, std::uint8_t error,
                     std::vector<std::uint8_t> data = {}) {
  Report r{};
  r[0] = 4;
  r[1] = status;
  r[2] = error;
  for (std::size_t i = 0; i < data.size() && i + 5 < r.size(); ++i) r[5 + i] = data[i];
  return r;
}
