/*
 * Keeps a servo's settings across a firmware update. SaveSettingsBeforeUpdate waits for the servo,
 * accepts only kinds 3 and 4, reads its block and writes it to a newly named file. It fills the
 * KeptSettings that WriteKeptSettingsBack later takes. WriteKeptSettingsBack waits for the servo
 * again and refuses one that came back as another kind. It then reports how many settings the
 * update changed, writes and verifies the block, and removes the file only after that. Each of its
 * failures names the file.
 */
#include "keep_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "block_files.h"
#include "field_view.h"
#include "invocation.h"
#include "link/servo_identity.h"
#include "output.h"

namespace {

// A name no file has yet, in the current folder: the time, then a number.
QString NewFileName() {
  // The time has one-second resolution, so two saves in the same second get stem.svo, then
  // stem-2.svo, stem-3.svo.
  const QString stem = "servo-settings-before-update-" +
                       QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  QString name = stem + ".svo";
  for (int n = 2; QFileInfo::exists(name); ++n) name = stem + "-" + QString::number(n) + ".svo";
  // Checked relative to the current folder, then returned as a full path.
  return QDir::current().filePath(name);
}

std::string Kept(const KeptSettings& kept) {
  return "the servo's settings are kept in " + kept.path.toStdString();
}

}  // namespace

std::string SaveSettingsBeforeUpdate(Session& session, KeptSettings& kept) {
  return SaveSettingsBeforeUpdate(session, kept, PrintLine);
}

std::string SaveSettingsBeforeUpdate(Session& session, KeptSettings& kept,
                                     const KeepSteps& say) {
  if (std::string why = session.WaitForServo(); !why.empty()) return why;
  kept.kind = session.link.ServoKind;
  // Other kinds are refused before anything is read or saved.
  if (kept.kind != LinkState::Kind::Kind3 && kept.kind != LinkState::Kind::Kind4)
    return "a servo of kind " + std::to_string(KindNumber(kept.kind)) +
           " has no settings to keep; update without --keep-settings";
  const std::optional<ParameterBlock> block = session.ReadServoBlock();
  if (!block) return "cannot read the servo's settings to keep them";
  kept.block = *block;
  {
    // The name is free until the file is written: one thread at a time.
    static std::mutex naming;
    const std::lock_guard lock(naming);
    kept.path = NewFileName();
    if (std::string why = WriteBlockFile(kept.path, kept.block); !why.empty()) return why;
  }
  say("saved the settings of " + NameText(kept.block) + " (kind " +
      std::to_string(KindNumber(kept.kind)) + ") in " + kept.path.toStdString());
  return {};
}

std::string WriteKeptSettingsBack(Session& session, const KeptSettings& kept,
                                  const KeepSteps& say) {
  say("waiting for the servo to be found again");
  if (std::string why = session.WaitForServo(); !why.empty())
    return "the servo was not found again after the update (" + why + "); " + Kept(kept);
  const LinkState::Kind kind = session.link.ServoKind;
  // A block from one kind would set other bytes on another kind, so nothing is written back.
  if (kind != kept.kind)
    return "the servo came back as a kind-" + std::to_string(KindNumber(kind)) +
           " servo, not kind " + std::to_string(KindNumber(kept.kind)) +
           ": its settings were not written back; " + Kept(kept);
  say("found " + session.link.ServoName + " again (kind " + std::to_string(KindNumber(kind)) +
      ")");
  // What the update did to the settings, as a person would see them.
  if (const std::optional<ParameterBlock> now = session.ReadServoBlock()) {
    // The count is only reported; if the read fails it is left out and the write-back goes on.
    const std::size_t changed =
        DiffFields(DescribeBlock(kind, kept.block), DescribeBlock(kind, *now)).size();
    say("the update changed " + std::to_string(changed) + " setting" +
        (changed == 1 ? "" : "s"));
  }
  if (std::string why = WriteAndVerify(session, kept.block); !why.empty())
    return "writing the settings back failed: " + why + "; " + Kept(kept);
  say("wrote the kept settings back: verified");
  // A file that cannot be removed is only reported; the settings were written back, so this still
  // succeeds.
  if (!QFile::remove(kept.path))
    say("could not remove " + kept.path.toStdString() + "; it is no longer needed");
  else
    say("removed " + kept.path.toStdString());
  return {};
}

int RestoreSettingsAfterUpdate(Session& session, const KeptSettings& kept) {
  // PrintLine puts each step on standard output; an error becomes the exit status through Fail.
  const std::string why = WriteKeptSettingsBack(session, kept, PrintLine);
  return why.empty() ? kExitOk : Fail(why);
}

int KeptAfterFailure(const KeptSettings& kept, const std::string& why) {
  return Fail(why + "; the settings were not written back; " + Kept(kept));
}
