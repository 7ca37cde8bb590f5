#include "keep_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "block_files.h"
#include "field_view.h"
#include "invocation.h"
#include "link/servo_identity.h"
#include "output.h"

namespace {

// A name no file has yet, in the current folder: the time, then a number.
QString NewFileName() {
  const QString stem = "servo-settings-before-update-" +
                       QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  QString name = stem + ".svo";
  for (int n = 2; QFileInfo::exists(name); ++n) name = stem + "-" + QString::number(n) + ".svo";
  return QDir::current().filePath(name);
}

std::string Kept(const KeptSettings& kept) {
  return "the servo's settings are kept in " + kept.path.toStdString();
}

}  // namespace

std::string SaveSettingsBeforeUpdate(Session& session, KeptSettings& kept) {
  if (std::string why = session.WaitForServo(); !why.empty()) return why;
  kept.kind = session.link.ServoKind;
  if (kept.kind != LinkState::Kind::Kind3 && kept.kind != LinkState::Kind::Kind4)
    return "a servo of kind " + std::to_string(KindNumber(kept.kind)) +
           " has no settings to keep; update without --keep-settings";
  const std::optional<ParameterBlock> block = session.ReadServoBlock();
  if (!block) return "cannot read the servo's settings to keep them";
  kept.block = *block;
  kept.path = NewFileName();
  if (std::string why = WriteBlockFile(kept.path, kept.block); !why.empty()) return why;
  PrintLine("saved the settings of " + NameText(kept.block) + " (kind " +
            std::to_string(KindNumber(kept.kind)) + ") in " + kept.path.toStdString());
  return {};
}

int RestoreSettingsAfterUpdate(Session& session, const KeptSettings& kept) {
  PrintLine("waiting for the servo to be found again");
  if (std::string why = session.WaitForServo(); !why.empty())
    return Fail("the servo was not found again after the update (" + why + "); " + Kept(kept));
  const LinkState::Kind kind = session.link.ServoKind;
  if (kind != kept.kind)
    return Fail("the servo came back as a kind-" + std::to_string(KindNumber(kind)) +
                " servo, not kind " + std::to_string(KindNumber(kept.kind)) +
                ": its settings were not written back; " + Kept(kept));
  PrintLine("found " + session.link.ServoName + " again (kind " +
            std::to_string(KindNumber(kind)) + ")");
  // What the update did to the settings, as a person would see them.
  if (const std::optional<ParameterBlock> now = session.ReadServoBlock()) {
    const std::size_t changed =
        DiffFields(DescribeBlock(kind, kept.block), DescribeBlock(kind, *now)).size();
    PrintLine("the update changed " + std::to_string(changed) + " setting" +
              (changed == 1 ? "" : "s"));
  }
  if (std::string why = WriteAndVerify(session, kept.block); !why.empty())
    return Fail("writing the settings back failed: " + why + "; " + Kept(kept));
  PrintLine("wrote the kept settings back: verified");
  if (!QFile::remove(kept.path))
    PrintLine("could not remove " + kept.path.toStdString() + "; it is no longer needed");
  else
    PrintLine("removed " + kept.path.toStdString());
  return kExitOk;
}

int KeptAfterFailure(const KeptSettings& kept, const std::string& why) {
  return Fail(why + "; the settings were not written back; " + Kept(kept));
}
