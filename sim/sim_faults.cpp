/*
 * Keeps armed fault rules in one list, in the order they were armed, and the adapter's Take calls
 * use them up. FailWrite, FailRead and Pull rules count matching events and fire once, on their
 * nth, then are removed. Status, Silence, Late and Twice rules shape each matching answer until
 * their count runs out; kAlways never runs out.
 */
#include "sim/sim_faults.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool Matches(const std::optional<std::uint8_t>& filter, std::uint8_t command) {
  return !filter || *filter == command;
}

}  // namespace

void SimFaults::Arm(Rule rule) {
  // Rejects zero and every negative count other than kAlways. A count of zero would be decremented
  // past zero by TakeNth and never fire.
  if (rule.remaining == 0 || rule.remaining < kAlways) {
    throw std::invalid_argument("a fault needs a count of 1 or more, or kAlways");
  }
  rules_.push_back(rule);
}

void SimFaults::FailWrite(int nth, CommandFilter command) {
  // Starting from kAlways, TakeNth's decrement would never reach zero, so a fault tied to one
  // event needs a real number.
  if (nth == kAlways) throw std::invalid_argument("FailWrite needs the write's number");
  Arm({Kind::FailWrite, command, nth});
}

void SimFaults::FailRead(int nth, CommandFilter command) {
  if (nth == kAlways) throw std::invalid_argument("FailRead needs the answer's number");
  Arm({Kind::FailRead, command, nth});
}

void SimFaults::AnswerStatus(std::uint8_t status, std::uint8_t error, int count,
                             CommandFilter command) {
  Arm({Kind::Status, command, count, status, error});
}

void SimFaults::Silence(int count, CommandFilter command) { Arm({Kind::Silence, command, count}); }

void SimFaults::AnswerLate(int count, CommandFilter command) { Arm({Kind::Late, command, count}); }

void SimFaults::AnswerTwice(int count, CommandFilter command) {
  Arm({Kind::Twice, command, count});
}

void SimFaults::PullAt(int nth, CommandFilter command) {
  if (nth == kAlways) throw std::invalid_argument("PullAt needs the write's number");
  Arm({Kind::Pull, command, nth});
}

void SimFaults::StopSilence() {
  std::erase_if(rules_, [](const Rule& r) { return r.kind == Kind::Silence; });
}

bool SimFaults::SilencesEverything() const {
  return std::any_of(rules_.begin(), rules_.end(),
                     [](const Rule& r) { return r.kind == Kind::Silence && !r.command; });
}

bool SimFaults::TakeNth(Kind kind, std::uint8_t command) {
  // Every armed rule counts this event; the first that reaches its number
  // fires. Others keep counting, so two armed failures stay independent.
  bool fires = false;
  for (auto it = rules_.begin(); it != rules_.end();) {
    // Only matching rules are decremented, so each counts its own events. For example,
    // FailWrite(2) and FailWrite(3) armed together fail the second and third writes. If several
    // rules reach zero on the same event, all are erased and the event fails once.
    if (it->kind == kind && Matches(it->command, command) && --it->remaining == 0) {
      fires = true;
      it = rules_.erase(it);
    } else {
      ++it;
    }
  }
  return fires;
}

std::optional<SimFaults::Rule> SimFaults::TakeShaping(Kind kind, std::uint8_t command) {
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->kind != kind || !Matches(it->command, command)) continue;
    Rule hit = *it;
    // Only the first matching rule shapes the answer. Two armed Status rules therefore apply one
    // after the other, not both at once.
    if (it->remaining != kAlways && --it->remaining == 0) rules_.erase(it);
    return hit;
  }
  return std::nullopt;
}

bool SimFaults::TakeWriteFailure(std::uint8_t command) { return TakeNth(Kind::FailWrite, command); }

bool SimFaults::TakeReadFailure(std::uint8_t command) { return TakeNth(Kind::FailRead, command); }

bool SimFaults::TakePull(std::uint8_t command) { return TakeNth(Kind::Pull, command); }

SimFaults::Shape SimFaults::TakeAnswerShape(std::uint8_t command) {
  Shape shape;
  // A silenced command has no answer to shape; the other faults wait for
  // the next one.
  if (TakeShaping(Kind::Silence, command)) {
    shape.silent = true;
    return shape;
  }
  if (std::optional<Rule> status = TakeShaping(Kind::Status, command)) {
    shape.status = status->status;
    shape.error = status->error;
  }
  // Late and Twice each use up a count of their own rule, whether or not a Status rule matched.
  shape.late = TakeShaping(Kind::Late, command).has_value();
  shape.twice = TakeShaping(Kind::Twice, command).has_value();
  return shape;
}
