/*
 * Holds the adapter's bus state and carries reports between host and device side. HostWrite takes
 * the armed faults for the command, logs the report and builds the answer with Answer. It then
 * lets the fault shape and the chaos draw change, drop or multiply that answer, and queues the
 * results in pending_. HostRead hands them out front first, one per read. SetPlugged empties the
 * queue, so answers do not survive an unplug, while ClearLog leaves it untouched.
 */
#include "sim/sim_adapter.h"

#include "sim/report_layout.h"

namespace {

// Mode 1 (ready), then bytes the host does not interpret but must send back
// unchanged when it switches the mode; distinct values make a swap visible.
SimAdapter::ModeBlock DefaultModeBlock() {
  SimAdapter::ModeBlock block{};
  block[0] = 1;
  // Bytes 1 to 31 get 0xC1 to 0xDF: block[1] = 0xC1 and block[31] = 0xDF.
  for (std::size_t i = 1; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xC0 + i);
  return block;
}

}  // namespace

SimAdapter::SimAdapter(std::string path, std::string product)
    : path_(std::move(path)),
      product_(std::move(product)),
      modeBlock_(DefaultModeBlock()),
      noServoStatus_(sim_report::kStatusOk),
      noServoError_(sim_report::kErrorNoServo) {}

void SimAdapter::SetIds(std::uint16_t vendorId, std::uint16_t productId) {
  vendorId_ = vendorId;
  productId_ = productId;
}

void SimAdapter::RefuseOpen(OpenFailure failure, std::string reason) {
  openRefusal_ = failure;
  openRefusalReason_ = std::move(reason);
}

void SimAdapter::AllowOpen() {
  openRefusal_ = OpenFailure::None;
  openRefusalReason_.clear();
}

void SimAdapter::PlugServo(const SimServo& servo) {
  servo_ = servo;
  servoPlugged_ = true;
}

void SimAdapter::SetNoServoAnswer(std::uint8_t status, std::uint8_t error) {
  noServoStatus_ = status;
  noServoError_ = error;
}

std::vector<Report> SimAdapter::Received() const {
  std::vector<Report> reports;
  for (const RecordedReport& r : log_) {
    if (r.direction == RecordedReport::Direction::ToDevice) reports.push_back(r.bytes);
  }
  return reports;
}

void SimAdapter::ClearLog() {
  log_.clear();
  reads_.clear();
}

void SimAdapter::SetPlugged(bool plugged) {
  // Only a change from unplugged to plugged counts, so plugging twice adds one.
  if (plugged && !plugged_) ++plugCount_;
  plugged_ = plugged;
  // Whatever was in flight is lost with the device.
  pending_.clear();
}

bool SimAdapter::HostWrite(const Report& report) {
  const std::uint8_t command = report[sim_report::kCommand];
  // A pull is taken before anything else: the report is not logged, no answer is queued, and the
  // adapter is unplugged without the bus's listeners being told.
  if (faults_.TakePull(command)) {
    SetPlugged(false);
    return false;
  }
  if (faults_.TakeWriteFailure(command)) return false;
  log_.push_back({RecordedReport::Direction::ToDevice, report});

  const SimFaults::Shape shape = faults_.TakeAnswerShape(command);
  if (shape.silent) return true;
  Report answer = Answer(report);
  if (shape.status) {
    answer[sim_report::kStatus] = *shape.status;
    answer[sim_report::kError] = *shape.error;
  }
  const SimChaos::Harm harm = chaos_.Draw();
  if (harm == SimChaos::Harm::Drop) return true;
  chaos_.Garble(harm, answer);
  // The stray report goes in ahead of the real answer, so the host reads it first.
  if (harm == SimChaos::Harm::Stray) pending_.push_back({chaos_.StrayReport(), command, 0});
  const bool late = shape.late || harm == SimChaos::Harm::Late;
  pending_.push_back({answer, command, late ? 1 : 0});
  if (shape.twice) pending_.push_back({answer, command, 0});
  return true;
}

HidDevice::ReadResult SimAdapter::HostRead(Report& report, int waitMs) {
  HidDevice::ReadResult result = HidDevice::ReadResult::TimedOut;
  if (!pending_.empty()) {
    Pending& next = pending_.front();
    // Only the front entry is looked at, so a hidden answer holds back everything behind it. A
    // late answer (count 1) makes the first read time out and the second return it.
    if (next.hiddenForReads > 0) {
      --next.hiddenForReads;
    } else {
      const Pending taken = next;
      pending_.pop_front();
      // A failed read still consumes the answer: it is popped and not logged as ToHost.
      if (faults_.TakeReadFailure(taken.command)) {
        result = HidDevice::ReadResult::Failed;
      } else {
        report = taken.answer;
        log_.push_back({RecordedReport::Direction::ToHost, taken.answer, waitMs});
        result = HidDevice::ReadResult::Ok;
      }
    }
  }
  reads_.push_back({waitMs, result});
  return result;
}
