#pragma once

// An adapter on its way out, or a bad cable: a seeded share of the answers
// goes wrong in one of the ways such hardware shows. An answer is dropped
// (the command was carried out all the same), comes late, arrives with a
// wrong status, error or data byte or as noise altogether, or is preceded by
// a report nobody asked for. The same seed gives the same run. Commands
// always reach the servo as sent: what the servo holds is the truth that
// the host's reports of success are checked against.

#include <array>
#include <cstdint>
#include <random>

#include "link/hid_device.h"

class SimChaos {
 public:
  enum class Harm { None, Drop, Late, Status, Error, Data, Everything, Stray };
  static constexpr int kHarms = 8;

  // percent of the answers are harmed, each harm equally likely.
  void Start(std::uint32_t seed, int percent = kDefaultPercent);
  void Stop() { on_ = false; }
  bool On() const { return on_; }

  // What happens to the next answer.
  Harm Draw();
  // Status, Error, Data and Everything change the answer; the others not.
  void Garble(Harm harm, Report& answer);
  // The report that comes before the answer for Stray.
  Report StrayReport();
  // How often each harm was drawn, by its number.
  const std::array<int, kHarms>& Counts() const { return counts_; }

  static constexpr int kDefaultPercent = 20;

 private:
  std::uint8_t Byte() { return static_cast<std::uint8_t>(rng_() & 0xFF); }
  std::uint8_t NonZeroByte() { return static_cast<std::uint8_t>(1 + rng_() % 255); }

  std::mt19937 rng_;
  int percent_ = kDefaultPercent;
  bool on_ = false;
  std::array<int, kHarms> counts_{};
};
