/*
 * Draws a seeded harm for each answer and applies the harms that change bytes. Draw returns None
 * until Start is called, and each Start reseeds the engine and zeroes the counts.
 */
#include "sim/sim_chaos.h"

#include <algorithm>

#include "sim/report_layout.h"

void SimChaos::Start(std::uint32_t seed, int percent) {
  rng_.seed(seed);
  percent_ = std::clamp(percent, 0, 100);
  on_ = true;
  counts_ = {};
}

SimChaos::Harm SimChaos::Draw() {
  if (!on_) return Harm::None;
  // Uniform draws from the engine's own output, so a seed means the same on
  // every standard library.
  const bool harmed = static_cast<int>(rng_() % 100) < percent_;
  // Harm 0 is None, so 1 + rng % 7 picks one of the seven real harms, Drop through Stray.
  const Harm harm = harmed ? static_cast<Harm>(1 + rng_() % (kHarms - 1)) : Harm::None;
  ++counts_[static_cast<int>(harm)];
  return harm;
}

void SimChaos::Garble(Harm harm, Report& answer) {
  switch (harm) {
    case Harm::Status:
      // XOR with a nonzero byte always changes the byte, so the harm can never leave the answer as
      // it was.
      answer[sim_report::kStatus] ^= NonZeroByte();
      break;
    case Harm::Error:
      answer[sim_report::kError] ^= NonZeroByte();
      break;
    case Harm::Data: {
      // Picks one byte from kData to the last byte of the report.
      const std::size_t at = sim_report::kData + rng_() % (kReportSize - sim_report::kData);
      answer[at] ^= NonZeroByte();
      break;
    }
    case Harm::Everything:
      for (std::uint8_t& byte : answer) byte = Byte();
      break;
    default:
      break;
  }
}

Report SimChaos::StrayReport() {
  Report stray;
  for (std::uint8_t& byte : stray) byte = Byte();
  return stray;
}
