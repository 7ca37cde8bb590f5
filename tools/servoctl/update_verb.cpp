// servoctl update: the window's firmware update, with the memo's progress
// line shown as a bar on a terminal and as plain percentage lines otherwise.
#include <QFile>
#include <cstdio>
#include <string>

#include "cipher/txaes.h"
#include "deferred_signals.h"
#include "firmware/firmware_loader.h"
#include "firmware/firmware_update.h"
#include "firmware/image_check.h"
#include "invocation.h"
#include "keep_settings.h"
#include "output.h"

namespace {

class TerminalFirmwareUi : public FirmwareUi {
 public:
  TerminalFirmwareUi(std::string file, bool yes, bool verbose)
      : file_(std::move(file)), yes_(yes), verbose_(verbose), bar_(StderrIsTerminal()) {}
  ~TerminalFirmwareUi() override { EndBar(); }

  std::vector<std::string> lines;
  bool refusedQuestion = false;

  void AppendLine(const std::string& line) override {
    lines.push_back(line);
    Show(line);
  }
  void ReplaceLastLine(const std::string& line) override {
    if (lines.empty())
      lines.push_back(line);
    else
      lines.back() = line;
  }
  void ShowProgress(int percent) override {
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    if (!bar_) {
      std::fprintf(stderr, "%d%%\n", percent);
      return;
    }
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), percent);
    std::fflush(stderr);
    barOpen_ = true;
  }
  void RepaintLog() override {}
  void LetWindowPaint() override {}
  void SetPollTimer(bool) override {}
  bool ChooseFirmwareFile(std::string& path) override {
    path = file_;
    return true;
  }
  bool ConfirmModel(const std::string& question) override {
    EndBar();
    if (yes_) {
      std::fprintf(stderr, "%s\n--yes given: going on.\n", question.c_str());
      return true;
    }
    if (!StdinIsTerminal()) {
      refusedQuestion = true;
      return false;
    }
    std::fprintf(stderr, "%s\n", question.c_str());
    // Nothing has been written yet: Ctrl-C at the question ends the program.
    DeferredSignals::Allowed asking;
    return AskYesNo("Update?");
  }

 private:
  void Show(const std::string& line) {
    EndBar();
    if (verbose_) std::fprintf(stderr, "%s\n", line.c_str());
  }

  void EndBar() {
    if (!barOpen_) return;
    std::fputc('\n', stderr);
    barOpen_ = false;
  }

  std::string file_;
  bool yes_;
  bool verbose_;
  bool bar_;
  bool barOpen_ = false;
  int shownPercent_ = -1;
};

}  // namespace

std::string FirmwareFileRefusal(const QString& path) {
  if (!QFile::exists(path)) return "cannot read " + path.toStdString() + ": No such file or directory";
  // No servo's firmware is this large.
  if (const auto size = OversizedFirmwareFile(path.toStdString()))
    return "cannot update from " + path.toStdString() + ": it is " + std::to_string(*size) +
           " bytes; a firmware file is at most " + std::to_string(kMaxFirmwareFileSize) + " bytes";
  return {};
}

int RunUpdate(const Invocation& in) {
  // Refused before the adapter is touched.
  if (std::string why = FirmwareFileRefusal(in.files[0]); !why.empty()) return Fail(why);
  Session session(in.session);
  if (std::string why = session.AttachAdapter(); !why.empty()) return Fail(why);
  // As in the window, the poll has looked for the servo before the update
  // starts: its kind and name decide whether the model must be asked for.
  session.servo->poll.tmr1Timer();
  KeptSettings kept;
  if (in.keepSettings)
    if (std::string why = SaveSettingsBeforeUpdate(session, kept); !why.empty()) return Fail(why);
  // From here on, every way out says where the kept settings are.
  const auto fail = [&in, &kept](const std::string& why) {
    return in.keepSettings ? KeptAfterFailure(kept, why) : Fail(why);
  };

  TXAes xs1;
  // UTF-8 on every platform, as the cipher takes its paths.
  TerminalFirmwareUi ui(in.files[0].toStdString(), in.yes, in.session.verbose);
  FirmwareUpdate::Hooks hooks;
  hooks.readCommand = [&session] { session.servo->commands.imgReadClick(); };
  hooks.deviceWatcher = &session.servo->jv1;
  FirmwareUpdate update(session.link, session.servo->io, xs1, ui, std::move(hooks));
  ProcedureOutcome outcome;
  {
    // A servo left with half its firmware stays in its boot loader.
    DeferredSignals updating("the firmware update was finished first");
    outcome = update.imgUPFClick();
  }

  if (outcome.Succeeded()) {
    PrintLine("firmware updated from " + in.files[0].toStdString());
    return in.keepSettings ? RestoreSettingsAfterUpdate(session, kept) : kExitOk;
  }
  if (outcome.step == Step::Confirmation && ui.refusedQuestion)
    return fail("the servo's model cannot be determined; without a terminal to ask, --yes is "
                "needed to update anyway");
  return fail(WhyUpdateFailed(ui.lines, outcome));
}

std::string WhyUpdateFailed(const std::vector<std::string>& lines, const ProcedureOutcome& outcome) {
  // The update's own lines say what went wrong; the progress line does not.
  std::string why;
  for (const std::string& line : lines) {
    if (line.rfind("Error", 0) != 0 && line.rfind("-->", 0) != 0 &&
        line.rfind("Boot Version is too old", 0) != 0 && line != "Boot Version:ERROR!")
      continue;
    why += (why.empty() ? "" : " ") + line;
  }
  if (why.empty() && outcome.step == Step::FileHeader)
    why = "the firmware file's header line has no model marker";
  if (why.empty())
    why = std::string("the update ended at its step ") + StepName(outcome.step);
  return why;
}
