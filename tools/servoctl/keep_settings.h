#pragma once

// servoctl update --keep-settings: the servo's settings saved to a file
// before the firmware update and written back after it. The file stays
// whenever they could not be written back, so nothing is lost.

#include <QString>
#include <functional>
#include <optional>

#include "params/parameter_block.h"
#include "session.h"

struct KeptSettings {
  LinkState::Kind kind = LinkState::Kind::None;
  ParameterBlock block{};
  QString path;  // where they are saved
};

// Each step as it happens, for the person watching.
using KeepSteps = std::function<void(const std::string&)>;

// Waits for the servo, reads its settings and saves them in a new file in
// the current folder. Empty on success, else why not (then nothing is saved).
// Several threads may save at once: each gets a file of its own.
std::string SaveSettingsBeforeUpdate(Session& session, KeptSettings& kept,
                                     const KeepSteps& say);
std::string SaveSettingsBeforeUpdate(Session& session, KeptSettings& kept);

// After a successful update: waits for the servo to be found again, writes
// the kept settings back and verifies them; removes the file once they are.
// Empty on success, else why not (naming the file that keeps them).
std::string WriteKeptSettingsBack(Session& session, const KeptSettings& kept,
                                  const KeepSteps& say);
// The same on standard output; returns the exit status.
int RestoreSettingsAfterUpdate(Session& session, const KeptSettings& kept);

// The exit status for an update that did not succeed: says where the
// settings are kept.
int KeptAfterFailure(const KeptSettings& kept, const std::string& why);
