// The commands that talk to a servo: info, read, write, defaults, list.
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

#include "block_files.h"
#include "deferred_signals.h"
#include "field_view.h"
#include "invocation.h"
#include "link/command_codes.h"
#include "link/servo_identity.h"
#include "output.h"

namespace {

// Returns the label without its leading caption, or the label unchanged when the caption does not
// start it; rfind with position 0 only matches at the start, so with caption "ab" the label "abc"
// gives "c" and "xab" stays "xab".
std::string Stripped(const std::string& label, const char* caption) {
  const std::string prefix(caption);
  return label.rfind(prefix, 0) == 0 ? label.substr(prefix.size()) : label;
}

// A session with the adapter attached and a servo identified, or the reason
// why there is none.
std::string Connect(Session& session) {
  // The servo is waited for only once the adapter attached without a reason; an empty result means
  // both steps passed.
  std::string why = session.AttachAdapter();
  if (why.empty()) why = session.WaitForServo();
  return why;
}

// The servo's block: the one Read showed, or for a kind-2 servo (which has
// no editor) read now.
std::optional<ParameterBlock> IdentifiedBlock(Session& session) {
  // A block already shown by the read during connection is reused; otherwise a fresh read is made,
  // and a failed read yields nullopt.
  if (session.ui.shown) return session.ui.shown;
  return session.ReadServoBlock();
}

}  // namespace

// Empty means settings may be written, which holds only for kinds 3 and 4; any other kind gets a
// message carrying its kind number.
std::string SettingsRefusal(LinkState::Kind kind) {
  if (kind == LinkState::Kind::Kind3 || kind == LinkState::Kind::Kind4) return {};
  return "a servo of kind " + std::to_string(KindNumber(kind)) +
         " has no settings a configuration file can set";
}

// The kind is checked before anything touches the servo, then the patch hook merges the file's
// editor fields into the block the write sends, and the result is read back and compared; an empty
// return means written and verified.
std::string WriteAndVerify(Session& session, const ParameterBlock& file) {
  if (std::string why = SettingsRefusal(session.link.ServoKind); !why.empty()) return why;
  session.ui.patch = [&file](LinkState::Kind k, ParameterBlock& block) {
    ApplyEditorFields(k, file, block);
  };
  // Cleared so that LastLine on a failed write reports this write and not an earlier step.
  session.ui.lines.clear();
  bool written = false;
  {
    DeferredSignals writing("the servo's settings were written in full first");
    // The write runs inside the DeferredSignals scope, which ends before the read-back starts.
    written = session.servo->commands.img5Click().Succeeded();
  }
  if (!written) return session.ui.LastLine();
  // The returned text tells a failed read-back apart from a read-back that differs.
  const std::optional<ParameterBlock> back = session.ReadServoBlock();
  if (!back) return "written, but the block could not be read back to verify it";
  std::string differing;
  // Every byte of the read-back is compared with BlockImage, the image the write sent; bytes 3 and
  // 7 differing give "verify failed: byte 3 (wrote 0x10, reads 0x11), byte 7 (…)", with a comma
  // only between entries.
  for (std::size_t i = 0; i < kParameterBlockSize; ++i) {
    if ((*back)[i] == session.BlockImage[i]) continue;
    char text[48];
    std::snprintf(text, sizeof text, "%sbyte %zu (wrote 0x%02X, reads 0x%02X)",
                  differing.empty() ? "" : ", ", i, session.BlockImage[i], (*back)[i]);
    differing += text;
  }
  if (!differing.empty()) return "verify failed: " + differing;
  return {};
}

// Connects, reads the block, and prints kind, firmware, name and manufacture date, either as one
// JSON object or as four aligned text lines.
int RunInfo(const Invocation& in) {
  Session session(in.session);
  if (std::string why = Connect(session); !why.empty()) return Fail(why);
  const std::optional<ParameterBlock> block = IdentifiedBlock(session);
  if (!block) return Fail("cannot read the servo's parameters");
  const int kind = KindNumber(session.link.ServoKind);
  const std::string firmware =
      Stripped(session.ui.labels[IdentityLabel::Firmware3], kFirmwareCaption);
  const std::string name = NameText(*block);
  const std::string date = DateText(*block);
  if (in.json) {
    PrintJson(QJsonObject{{"kind", kind},
                          {"firmware", QString::fromStdString(firmware)},
                          {"name", QString::fromStdString(name)},
                          {"manufactured", QString::fromStdString(date)}});
  } else {
    PrintLine("Kind:         " + std::to_string(kind));
    PrintLine("Firmware:     " + firmware);
    PrintLine("Name:         " + name);
    PrintLine("Manufactured: " + date);
  }
  return kExitOk;
}

// The output file is checked before connecting, so a bad path fails with exit 1 without any
// traffic to the adapter.
int RunRead(const Invocation& in) {
  // Before the servo is asked anything.
  if (std::string why = CheckBlockFileOutput(in.files[0]); !why.empty()) return Fail(why);
  Session session(in.session);
  if (std::string why = Connect(session); !why.empty()) return Fail(why);
  const std::optional<ParameterBlock> block = IdentifiedBlock(session);
  if (!block) return Fail("cannot read the servo's parameters");
  if (std::string why = WriteBlockFile(in.files[0], *block); !why.empty()) return Fail(why);
  PrintLine("read the settings of " + NameText(*block) + " into " + in.files[0].toStdString());
  return kExitOk;
}

int RunWrite(const Invocation& in) {
  std::string error;
  // The file is read and parsed before connecting; on failure ReadBlockFile leaves its reason in
  // error.
  const std::optional<ParameterBlock> file = ReadBlockFile(in.files[0], error);
  if (!file) return Fail(error);
  Session session(in.session);
  if (std::string why = Connect(session); !why.empty()) return Fail(why);
  if (std::string why = WriteAndVerify(session, *file); !why.empty()) return Fail(why);
  PrintLine("wrote " + in.files[0].toStdString() + " to " + session.link.ServoName +
            ": verified");
  return kExitOk;
}

int RunDefaults(const Invocation& in) {
  // Without --yes and with no terminal on stdin, nobody could answer the question, so this is a
  // usage error (exit 2) rather than a silent refusal.
  if (!in.yes && !StdinIsTerminal())
    return UsageError("restoring factory settings needs --yes when there is no terminal to ask");
  Session session(in.session);
  if (std::string why = Connect(session); !why.empty()) return Fail(why);
  // Both the kind and the editor's defaultEnabled flag must allow it; the kind check alone is not
  // enough.
  if (session.link.ServoKind != LinkState::Kind::Kind3 || !session.ui.defaultEnabled)
    return Fail("this servo cannot restore its factory settings (only kind-3 servos made in "
                "May 2020 or later can)");
  // With --yes the question is skipped; otherwise anything but an answer starting with y or Y,
  // including end of input, refuses.
  if (!in.yes && !AskYesNo("Restore the factory settings of servo " + session.link.ServoName + "?"))
    return Fail("factory settings not restored: not confirmed");
  session.ui.lines.clear();
  bool restored = false;
  {
    DeferredSignals restoring("restoring the factory settings was finished first");
    restored = session.servo->commands.vgcrnrbtnCornerButton9Click().Succeeded();
  }
  if (!restored) return Fail(session.ui.LastLine());
  PrintLine("factory settings restored");
  return kExitOk;
}

// Each named adapter is opened directly through the backend to report whether it is free, and for
// a free one the mode it answers with; numbering starts at 1 because number is incremented before
// use.
int RunList(const Invocation& in) {
  Session session(in.session);
  HidBackend& backend = session.Backend();
  QJsonArray adapters;
  const std::vector<HidDeviceInfo> found = NamedAdapters(backend);
  int number = 0;
  for (const HidDeviceInfo& device : found) {
    QJsonObject entry{{"index", ++number},
                      {"path", QString::fromStdString(device.path)},
                      {"product", QString::fromStdString(device.product)}};
    OpenResult opened = backend.Open(device.path);
    entry["state"] = opened.device                          ? "free"
                     : opened.failure == OpenFailure::InUse ? "in use"
                                                            : "refused";
    if (opened.device) {
      LinkState probe;
      probe.AdapterDevice = std::move(opened.device);
      // A throwaway LinkState holds the opened device so its mode can be read without attaching
      // the session's link; the device is closed again afterwards.
      Transactions io(probe, session.PauseFunction());
      std::uint8_t mode[32] = {};
      entry["access"] = true;
      if (io.ReadBlock(command::AdapterModeRead, 0, mode, sizeof mode))
        entry["mode"] = mode[0];
      else
        entry["mode"] = QJsonValue::Null;
      probe.AdapterDevice->Close();
    } else {
      entry["access"] = false;
      // Another program holds it: we did not even open it.
      if (opened.failure == OpenFailure::InUse) entry["inUse"] = true;
      entry["mode"] = QJsonValue::Null;
      entry["reason"] = QString::fromStdString(opened.reason);
      if (opened.failure == OpenFailure::PermissionDenied)
        entry["hint"] = "install the udev rule: see the manual, Linux permissions";
    }
    adapters.append(entry);
  }
  if (in.json) {
    PrintJson(QJsonObject{{"adapters", adapters}});
    return kExitOk;
  }
  // In text mode an empty list still prints one line, whereas JSON mode prints an empty adapters
  // array.
  if (adapters.isEmpty()) PrintLine("no adapter found (USB 0471:13aa)");
  for (const QJsonValue& value : adapters) {
    const QJsonObject a = value.toObject();
    // Each line reads index, path, quoted product name, then the state: the mode when free, "in
    // use", or the refusal reason with any hint in parentheses.
    std::string line = std::to_string(a["index"].toInt()) + "  " +
                       a["path"].toString().toStdString() + "  \"" +
                       a["product"].toString().toStdString() + "\"  ";
    if (a["access"].toBool()) {
      line += a["mode"].isNull() ? "free, mode unknown (no answer)"
                                 : "free, mode " + std::to_string(a["mode"].toInt());
    } else if (a["inUse"].toBool()) {
      line += "in use by another program";
    } else {
      line += "refused: " + a["reason"].toString().toStdString();
      if (a.contains("hint")) line += " (" + a["hint"].toString().toStdString() + ")";
    }
    PrintLine(line);
  }
  return kExitOk;
}
