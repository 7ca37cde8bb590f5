/*
 * Turns a procedure's outcome and the step where it ended into the short English names used in
 * messages and JSON, and prints the pair as "failed at read-parameters", or as just "done" on
 * success.
 */
#include "link/outcome.h"

#include <ostream>

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done: return "done";
    case Outcome::Refused: return "refused";
    case Outcome::Cancelled: return "cancelled";
    case Outcome::Failed: return "failed";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; it then
  // reads as a failure rather than a success.
  return "failed";
}

const char* StepName(Step step) {
  switch (step) {
    case Step::None: return "none";
    case Step::LinkCheck: return "link-check";
    case Step::Identify: return "identify";
    case Step::ReadParameters: return "read-parameters";
    case Step::WriteParameters: return "write-parameters";
    case Step::RestoreDefaults: return "restore-defaults";
    case Step::BootQuery: return "boot-query";
    case Step::BootTooOld: return "boot-too-old";
    case Step::FileChoice: return "file-choice";
    case Step::FileLoad: return "file-load";
    case Step::MaskExchange: return "mask-exchange";
    case Step::FileHeader: return "file-header";
    case Step::ModuleCode: return "module-code";
    case Step::Model: return "model";
    case Step::Confirmation: return "confirmation";
    case Step::Erase: return "erase";
    case Step::Write: return "write";
  }
  return "none";
}

std::ostream& operator<<(std::ostream& out, const ProcedureOutcome& outcome) {
  out << OutcomeName(outcome.outcome);
  // Step::None adds nothing, so a success prints only its outcome name.
  if (outcome.step != Step::None) out << " at " << StepName(outcome.step);
  return out;
}
