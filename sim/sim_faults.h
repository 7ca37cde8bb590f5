#pragma once

// Faults that a simulated adapter injects into its exchanges with the host.
// Each fault is armed by a call and used up by the exchanges it hits; several
// can be armed at once and act independently. A command filter limits a
// fault to reports of that command code (the command of the report written,
// or the command an answer belongs to); without one every report counts.

#include <cstdint>
#include <optional>
#include <vector>

class SimFaults {
 public:
  using CommandFilter = std::optional<std::uint8_t>;
  // A count that is never used up.
  static constexpr int kAlways = -1;

  // The nth write from now (1 = the next one) fails: the host's write
  // reports failure and the report never reaches the adapter.
  void FailWrite(int nth, CommandFilter command = std::nullopt);
  // The nth answer from now is lost: the read that would deliver it fails
  // (a device error, not a time-out), and the answer is gone. Reads that find
  // no answer waiting do not count.
  void FailRead(int nth, CommandFilter command = std::nullopt);
  // The next count answers carry these status and error bytes in place of
  // their own. The command is still carried out and the data stays.
  void AnswerStatus(std::uint8_t status, std::uint8_t error, int count = 1,
                    CommandFilter command = std::nullopt);
  // The next count commands get no answer at all; the adapter ignores them.
  void Silence(int count = kAlways, CommandFilter command = std::nullopt);
  // The next count answers come late: each becomes readable only after one
  // read has timed out waiting for it (the host's wait for the answer), so
  // the next read finds it.
  void AnswerLate(int count = 1, CommandFilter command = std::nullopt);
  // The next count answers arrive twice.
  void AnswerTwice(int count = 1, CommandFilter command = std::nullopt);
  // At the nth write from now the adapter is pulled out, and nobody is
  // told: the write fails and the host's device is dead from then on.
  void PullAt(int nth, CommandFilter command = std::nullopt);

  // Ends every armed silence and nothing else (for a switch that turns a
  // silent adapter on and off).
  void StopSilence();
  // True while a silence for every command is armed.
  bool SilencesEverything() const;
  void Clear() { rules_.clear(); }
  bool Empty() const { return rules_.empty(); }

  // How the adapter answers one command; see the arming calls above.
  struct Shape {
    bool silent = false;
    std::optional<std::uint8_t> status;
    std::optional<std::uint8_t> error;
    bool late = false;
    bool twice = false;
  };

  // Called by the adapter once per event; each call uses up what it hits.
  bool TakeWriteFailure(std::uint8_t command);
  bool TakeReadFailure(std::uint8_t command);
  bool TakePull(std::uint8_t command);
  Shape TakeAnswerShape(std::uint8_t command);

 private:
  enum class Kind { FailWrite, FailRead, Status, Silence, Late, Twice, Pull };
  struct Rule {
    Kind kind;
    CommandFilter command;
    // FailWrite and FailRead: matching events still to pass before the one
    // that fails. The others: answers still to shape, or kAlways.
    int remaining;
    std::uint8_t status = 0;
    std::uint8_t error = 0;
  };

  void Arm(Rule rule);
  // Finds the first armed rule of this kind for this command and uses it up.
  // Returns it by value; the caller looks only at what it needs.
  std::optional<Rule> TakeShaping(Kind kind, std::uint8_t command);
  bool TakeNth(Kind kind, std::uint8_t command);

  std::vector<Rule> rules_;
};
