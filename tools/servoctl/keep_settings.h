#pragma once

// servoctl update --keep-settings: the servo's settings saved to a file
// before the firmware update and written back after it. The file stays
// whenever they could not be written back, so nothing is lost.

#include <QString>
#include <optional>

#include "params/parameter_block.h"
#include "session.h"

struct KeptSettings {
  LinkState::Kind kind = LinkState::Kind::None;
  ParameterBlock block{};
  QString path;  // where they are saved
};

// Waits for the servo, reads its settings and saves them in a new file in
// the current folder. Empty on success, else why not (then nothing is saved).
std::string SaveSettingsBeforeUpdate(Session& session, KeptSettings& kept);

// After a successful update: waits for the servo to be found again, writes
// the kept settings back and verifies them; removes the file once they are.
// Reports each step; returns the exit status.
int RestoreSettingsAfterUpdate(Session& session, const KeptSettings& kept);

// The exit status for an update that did not succeed: says where the
// settings are kept.
int KeptAfterFailure(const KeptSettings& kept, const std::string& why);
