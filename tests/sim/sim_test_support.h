#pragma once

// A bare host for the simulator's tests: builds command reports as the
// transaction layer lays them out and exchanges them with one plugged
// adapter, without the link's own logic in between.

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/hid_device.h"
#include "sim/sim_adapter.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"

// Block form: command, 16-bit address, chunk length, chunk data.
Report BlockCommand(std::uint8_t command, std::uint16_t address, std::uint8_t length,
                    std::span<const std::uint8_t> data = {});
// The firmware update's bare mode report: report ID, 144, the mode byte.
Report BareModeCommand(std::uint8_t mode);

std::vector<std::uint8_t> AnswerData(const Report& answer, std::size_t length);

// An adapter with a kind-3 servo, both plugged in, and an open device.
class SimTest : public ::testing::Test {
 protected:
  SimTest();

  struct Reply {
    bool written = false;
    HidDevice::ReadResult read = HidDevice::ReadResult::Failed;
    Report answer{};
  };
  // Writes the report and reads once without waiting.
  Reply Exchange(const Report& command);

  SimBus bus;
  SimAdapter& adapter;
  SimBackend backend{bus};
  std::unique_ptr<HidDevice> device;
};

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}
