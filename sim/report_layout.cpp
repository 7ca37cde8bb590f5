/*
 * Builds simulator answer reports and reads command fields at the offsets in sim_report.
 */
#include "sim/report_layout.h"

#include <algorithm>

Report MakeAnswer(std::uint8_t status, std::uint8_t error, std::span<const std::uint8_t> data) {
  Report answer{};
  answer[0] = sim_report::kInputReportId;
  answer[sim_report::kStatus] = status;
  answer[sim_report::kError] = error;
  // Data beyond kMaxData is dropped, and unused bytes stay 0.
  const std::size_t count = std::min(data.size(), sim_report::kMaxData);
  std::copy_n(data.begin(), count, answer.begin() + sim_report::kData);
  return answer;
}

// High byte first: 0x12 then 0x34 gives 0x1234.
std::uint16_t BlockAddress(const Report& command) {
  return static_cast<std::uint16_t>((command[sim_report::kAddressHigh] << 8) |
                                    command[sim_report::kAddressLow]);
}

std::uint8_t BlockLength(const Report& command) { return command[sim_report::kLength]; }
