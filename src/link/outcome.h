#pragma once

#include <iosfwd>

// What a procedure (Read, Write, Default, the firmware update) did, as a
// value. The memo lines say it to a person; front ends branch on this, so a
// reworded line can never turn a failure into a success.

enum class Outcome {
  Done,       // the procedure reached its success exit
  Refused,    // not started: adapter not ready, a poll exchange failed, no servo
  Cancelled,  // the user said no (file dialog, model question)
  Failed,     // ended at step
};

// Where a procedure ended when it did not succeed.
enum class Step {
  None,
  LinkCheck,        // the adapter and poll state before anything is sent
  Identify,         // the servo's type and version
  ReadParameters,   // the 95-byte block
  WriteParameters,
  RestoreDefaults,  // the servo did not confirm
  BootQuery,        // the boot loader's version answer
  BootTooOld,
  FileChoice,
  FileLoad,         // the file could not be read, decrypted or is damaged
  MaskExchange,
  FileHeader,       // no marker in the header line
  ModuleCode,       // the file is for another module
  Model,            // the file is for another model
  Confirmation,
  Erase,
  Write,
};

struct ProcedureOutcome {
  Outcome outcome = Outcome::Done;
  Step step = Step::None;

  static constexpr ProcedureOutcome Success() { return {Outcome::Done, Step::None}; }
  static constexpr ProcedureOutcome RefusedAt(Step s) { return {Outcome::Refused, s}; }
  static constexpr ProcedureOutcome CancelledAt(Step s) { return {Outcome::Cancelled, s}; }
  static constexpr ProcedureOutcome FailedAt(Step s) { return {Outcome::Failed, s}; }
  bool Succeeded() const { return outcome == Outcome::Done; }
  friend bool operator==(const ProcedureOutcome&, const ProcedureOutcome&) = default;
};

// Short English names for messages and JSON ("read-parameters").
const char* OutcomeName(Outcome outcome);
const char* StepName(Step step);
// "failed at read-parameters", "done": for logs and test failures.
std::ostream& operator<<(std::ostream& out, const ProcedureOutcome& outcome);
