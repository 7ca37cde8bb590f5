/*
 * Builds the command reports that the simulator tests send, and runs the fixture's write-then-read
 * exchange. The fixture plugs the servo into its adapter before it plugs the adapter on the bus,
 * then opens the device by the adapter's path.
 */
#include "sim_test_support.h"

#include <algorithm>

Report BlockCommand(std::uint8_t command, std::uint16_t address, std::uint8_t length,
                    std::span<const std::uint8_t> data) {
  Report report{};
  report[0] = 4;
  report[1] = command;
  // The address goes high byte first: address 59 becomes 0x00, then 0x3B.
  report[2] = static_cast<std::uint8_t>(address >> 8);
  report[3] = static_cast<std::uint8_t>(address & 0xFF);
  report[4] = length;
  // Data past 59 bytes is dropped, since 59 is all that fits after the five header bytes.
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 59), report.begin() + 5);
  return report;
}

Report BareModeCommand(std::uint8_t mode) {
  Report report{};
  report[0] = 4;
  report[1] = 144;
  report[2] = mode;
  return report;
}

std::vector<std::uint8_t> AnswerData(const Report& answer, std::size_t length) {
  return {answer.begin() + 5, answer.begin() + 5 + static_cast<std::ptrdiff_t>(length)};
}

SimTest::SimTest() : adapter(bus.AddAdapter()) {
  adapter.PlugServo();
  bus.Plug(adapter);
  device = backend.Open(adapter.Path()).device;
}

SimTest::Reply SimTest::Exchange(const Report& command) {
  Reply reply;
  reply.written = device->WriteReport(command);
  reply.read = device->ReadReport(reply.answer, 0);
  return reply;
}
