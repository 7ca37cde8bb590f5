// servoctl gang: one command on every adapter at once, each adapter in a
// thread of its own with its own link, so one adapter that fails (pulled
// out, garbled answers, a refused write) never stops the others. The main
// thread draws the board and takes every signal: the first Ctrl-C starts no
// new work, the second says what is still running, only the third ends at
// once. A write or firmware update that has begun always runs to its end.
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "block_files.h"
#include "cipher/txaes.h"
#include "deferred_signals.h"
#include "firmware/firmware_update.h"
#include "gang_board.h"
#include "invocation.h"
#include "keep_settings.h"
#include "link/hidapi_backend.h"
#include "link/locking_backend.h"
#include "link/serialized_backend.h"
#include "link/servo_identity.h"
#include "output.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> g_signals{0};
// Set by the first signal itself, not by the main thread's next look, so
// that no worker starts in between.
std::atomic<bool> g_stopping{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI OnGangControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_stopping = true;
  // The third passes on to the system's handler, which ends the program.
  return ++g_signals < 3 ? TRUE : FALSE;
}
#else
extern "C" void OnGangSignal(int) {
  g_stopping = true;
  if (++g_signals < 3) return;
  static const char kEnd[] = "\nservoctl: ended at once\n";
  const ssize_t ignored = write(STDERR_FILENO, kEnd, sizeof kEnd - 1);
  (void)ignored;
  _exit(130);
}
#endif

// The signals stay with the main thread: workers start with them blocked
// and never see one, so no write is cut and no wait ends early.
class MainThreadTakesSignals {
 public:
  MainThreadTakesSignals() {
    DeferredSignals::TakenByMainThread();
#ifndef _WIN32
    sigemptyset(&ending_);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending_, s);
    pthread_sigmask(SIG_BLOCK, &ending_, nullptr);
#endif
  }
  // Once the workers run.
  void Listen() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnGangControl, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnGangSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    pthread_sigmask(SIG_UNBLOCK, &ending_, nullptr);
#endif
  }

 private:
#ifndef _WIN32
  sigset_t ending_{};
#endif
};

// The progress of one adapter's update on its line of the board.
class GangFirmwareUi : public FirmwareUi {
 public:
  GangFirmwareUi(GangBoard& board, int row, std::string file, bool yes)
      : board_(board), row_(row), file_(std::move(file)), yes_(yes) {}
  std::vector<std::string> lines;
  bool refusedQuestion = false;

  void AppendLine(const std::string& line) override { lines.push_back(line); }
  void ReplaceLastLine(const std::string& line) override {
    if (lines.empty())
      lines.push_back(line);
    else
      lines.back() = line;
  }
  void ShowProgress(int percent) override { board_.Percent(row_, percent); }
  void RepaintLog() override {}
  void LetWindowPaint() override {}
  void SetPollTimer(bool) override {}
  bool ChooseFirmwareFile(std::string& path) override {
    path = file_;
    return true;
  }
  // Nobody can be asked about one adapter among many.
  bool ConfirmModel(const std::string&) override {
    refusedQuestion = !yes_;
    return yes_;
  }

 private:
  GangBoard& board_;
  int row_;
  std::string file_;
  bool yes_;
};

struct GangJob {
  const Invocation& in;
  HidBackend& backend;
  SimRig* rig;
  GangBoard& board;
  std::optional<ParameterBlock> file;  // write
};

// A signal sent and not yet taken by the main thread (it may not have had
// the processor since) counts as taken.
bool SignalOnItsWay() {
#ifdef _WIN32
  return false;
#else
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int s : {SIGINT, SIGTERM, SIGHUP})
    if (sigismember(&pending, s)) return true;
  return false;
#endif
}

// Before the first byte that changes a servo: after Ctrl-C, nothing starts.
bool MayStart(GangJob& job, int row) {
  if (g_stopping || SignalOnItsWay()) {
    job.board.Finish(row, GangRow::Result::NotStarted, "interrupted before it began");
    return false;
  }
  job.board.Started(row);
  return true;
}

void Update(GangJob& job, Session& session, int row) {
  const std::string file = job.in.files[0].toStdString();
  KeptSettings kept;
  if (job.in.keepSettings) {
    job.board.Step(row, "saving settings");
    if (std::string why = SaveSettingsBeforeUpdate(session, kept, [](const std::string&) {});
        !why.empty())
      return job.board.Finish(row, GangRow::Result::Failed, why);
  }
  // As in the window, the poll has looked at the servo before the update.
  session.servo->poll.tmr1Timer();
  if (!MayStart(job, row)) return;
  job.board.Step(row, "updating");
  TXAes xs1;
  GangFirmwareUi ui(job.board, row, file, job.in.yes);
  FirmwareUpdate::Hooks hooks;
  hooks.readCommand = [&session] { session.servo->commands.imgReadClick(); };
  hooks.deviceWatcher = &session.servo->jv1;
  FirmwareUpdate update(session.link, session.servo->io, xs1, ui, std::move(hooks));
  const ProcedureOutcome outcome = update.imgUPFClick();
  const std::string keptNote =
      job.in.keepSettings ? "; the servo's settings are kept in " + kept.path.toStdString() : "";
  if (!outcome.Succeeded()) {
    if (outcome.step == Step::Confirmation && ui.refusedQuestion)
      return job.board.Finish(
          row, GangRow::Result::Refused,
          "the servo's model cannot be determined (--yes updates it anyway)" + keptNote);
    return job.board.Finish(row, GangRow::Result::Failed, WhyUpdateFailed(ui.lines, outcome) + keptNote);
  }
  if (job.in.keepSettings) {
    job.board.Step(row, "writing settings back");
    if (std::string why = WriteKeptSettingsBack(session, kept, [](const std::string&) {});
        !why.empty())
      return job.board.Finish(row, GangRow::Result::Failed, "updated, but " + why);
  }
  job.board.Finish(row, GangRow::Result::Done);
}

void Work(GangJob& job, int row) {
  SessionOptions options = job.in.session;
  options.adapter = job.board.Adapter(row);
  options.verbose = false;
  Session session(options, job.backend, job.rig);
  job.board.Step(row, "attaching");
  if (std::string why = session.AttachAdapter(); !why.empty()) {
    if (session.link.AdapterOpenFailure == OpenFailure::InUse)
      return job.board.Finish(row, GangRow::Result::Skipped, "in use by another program");
    return job.board.Finish(row, GangRow::Result::Failed, why);
  }
  job.board.Step(row, "waiting for a servo");
  bool none = false;
  if (std::string why = session.WaitForServo(&none); !why.empty()) {
    return job.board.Finish(row, none ? GangRow::Result::Skipped : GangRow::Result::Failed, why);
  }
  const LinkState::Kind kind = session.link.ServoKind;
  job.board.Servo(row, session.link.ServoName, KindNumber(kind));
  const QString& command = job.in.gangCommand;

  if (command == "info") {
    std::optional<ParameterBlock> block = session.ui.shown;
    if (!block) block = session.ReadServoBlock();
    if (!block) return job.board.Finish(row, GangRow::Result::Failed, "cannot read the servo's parameters");
    const std::string caption = kFirmwareCaption;
    std::string firmware = session.ui.labels[IdentityLabel::Firmware3];
    if (firmware.rfind(caption, 0) == 0) firmware = firmware.substr(caption.size());
    job.board.Info(row, NameText(*block), firmware, DateText(*block));
    return job.board.Finish(row, GangRow::Result::Done);
  }
  if (command == "write") {
    if (std::string why = SettingsRefusal(kind); !why.empty())
      return job.board.Finish(row, GangRow::Result::Refused, why);
    if (!MayStart(job, row)) return;
    job.board.Step(row, "writing");
    const std::string why = WriteAndVerify(session, *job.file);
    return job.board.Finish(row, why.empty() ? GangRow::Result::Done : GangRow::Result::Failed, why);
  }
  if (command == "defaults") {
    if (kind != LinkState::Kind::Kind3 || !session.ui.defaultEnabled)
      return job.board.Finish(row, GangRow::Result::Refused,
                              "this servo cannot restore its factory settings");
    if (!MayStart(job, row)) return;
    job.board.Step(row, "restoring factory settings");
    session.ui.lines.clear();
    const bool restored = session.servo->commands.vgcrnrbtnCornerButton9Click().Succeeded();
    return job.board.Finish(row, restored ? GangRow::Result::Done : GangRow::Result::Failed,
                            restored ? "" : session.ui.LastLine());
  }
  Update(job, session, row);
}

void PrintSummary(const Invocation& in, const std::vector<GangRow>& rows, bool interrupted) {
  const bool info = in.gangCommand == "info";
  if (in.json) {
    QJsonArray adapters;
    for (const GangRow& r : rows) {
      QJsonObject o{{"index", r.index},
                    {"adapter", QString::fromStdString(r.adapter)},
                    {"servo", QString::fromStdString(r.servo)},
                    {"kind", r.kind},
                    {"result", ResultName(r.result)}};
      if (!r.reason.empty()) o["reason"] = QString::fromStdString(r.reason);
      if (info && r.result == GangRow::Result::Done) {
        o["firmware"] = QString::fromStdString(r.firmware);
        o["manufactured"] = QString::fromStdString(r.manufactured);
      }
      adapters.append(o);
    }
    PrintJson(QJsonObject{{"command", in.gangCommand}, {"adapters", adapters},
                          {"interrupted", interrupted}});
    return;
  }
  char line[512];
  if (info)
    std::snprintf(line, sizeof line, "%2s %-20s %-10s %-4s %-10s %-12s %s", "#", "ADAPTER",
                  "SERVO", "KIND", "FIRMWARE", "MANUFACTURED", "RESULT");
  else
    std::snprintf(line, sizeof line, "%2s %-20s %-10s %s", "#", "ADAPTER", "SERVO", "RESULT");
  PrintLine(line);
  for (const GangRow& r : rows) {
    std::string result = ResultName(r.result);
    if (!r.reason.empty()) result += ": " + r.reason;
    const char* servo = r.servo.empty() ? "-" : r.servo.c_str();
    if (info)
      std::snprintf(line, sizeof line, "%2d %-20s %-10s %-4s %-10s %-12s %s", r.index,
                    r.adapter.c_str(), servo, r.kind ? std::to_string(r.kind).c_str() : "-",
                    r.firmware.empty() ? "-" : r.firmware.c_str(),
                    r.manufactured.empty() ? "-" : r.manufactured.c_str(), result.c_str());
    else
      std::snprintf(line, sizeof line, "%2d %-20s %-10s %s", r.index, r.adapter.c_str(), servo,
                    result.c_str());
    PrintLine(line);
  }
}

}  // namespace

int RunGang(const Invocation& in) {
  const QString& command = in.gangCommand;
  std::optional<ParameterBlock> file;
  if (command == "write") {
    std::string error;
    file = ReadBlockFile(in.files[0], error);
    if (!file) return Fail(error);
  }
  if (command == "update")
    if (std::string why = FirmwareFileRefusal(in.files[0]); !why.empty()) return Fail(why);
  if (command == "defaults" && !in.yes) {
    if (!StdinIsTerminal())
      return UsageError("restoring factory settings needs --yes when there is no terminal to ask");
    if (!AskYesNo("Restore the factory settings of the servo on every adapter?"))
      return Fail("factory settings not restored: not confirmed");
  }

  // One backend for every thread: the simulator takes one call at a time;
  // real adapters are found and opened one at a time and then each talks
  // on its own.
  std::unique_ptr<SimRig> rig;
  std::unique_ptr<HidBackend> real;
  std::unique_ptr<HidBackend> shared;
  HidBackend* backend = nullptr;
  if (in.session.sim) {
    rig = std::make_unique<SimRig>(*in.session.sim);
    backend = &rig->Backend();
  } else {
    real = std::make_unique<LockingBackend>(std::make_unique<HidapiBackend>());
    shared = std::make_unique<SerializedBackend>(*real, SerializedBackend::Devices::Free);
    backend = shared.get();
  }
  std::vector<GangRow> rows;
  for (const HidDeviceInfo& adapter : NamedAdapters(*backend)) {
    GangRow row;
    row.index = static_cast<int>(rows.size()) + 1;
    row.adapter = adapter.path;
    rows.push_back(row);
  }
  if (rows.empty()) return Fail("no adapter found (USB 0471:13aa)");

  GangBoard board(rows, StderrIsTerminal());
  std::atomic<int> finished{0};
  GangJob job{in, *backend, rig.get(), board, file};
  MainThreadTakesSignals mainTakesSignals;
  std::vector<std::thread> workers;
  // Workers begin once the main thread listens: a signal one of them causes
  // at once (a person's quick Ctrl-C) is then taken before anything starts.
  std::promise<void> listening;
  const std::shared_future<void> go = listening.get_future().share();
  std::mutex doneMutex;
  std::condition_variable doneChanged;
  for (std::size_t i = 0; i < rows.size(); ++i)
    workers.emplace_back([&job, &finished, &doneMutex, &doneChanged, go, i] {
      go.wait();
      Work(job, static_cast<int>(i));
      const std::lock_guard lock(doneMutex);
      ++finished;
      doneChanged.notify_one();
    });
  mainTakesSignals.Listen();
  listening.set_value();

  int seen = 0;
  while (finished < static_cast<int>(workers.size())) {
    const int now = g_signals;
    if (now >= 1 && seen < 1) {
      board.Notice("Ctrl-C: no new work starts; the adapters at work finish first "
                   "(Ctrl-C again says which)");
    }
    if (now >= 2 && seen < 2) {
      std::string running;
      for (const GangRow& r : board.Running())
        running += (running.empty() ? "" : ", ") + std::to_string(r.index) + " " + r.adapter +
                   " (" + r.step + ")";
      board.Notice("still running: " + (running.empty() ? std::string("nothing") : running) +
                   ". Ending now may leave a servo with half its settings or in its boot "
                   "loader; Ctrl-C once more ends at once.");
    }
    seen = std::max(seen, now);
    board.Draw();
    // The board is drawn a few times a second; the last worker ends the wait.
    std::unique_lock lock(doneMutex);
    doneChanged.wait_for(lock, std::chrono::milliseconds(50),
                         [&] { return finished == static_cast<int>(workers.size()); });
  }
  for (std::thread& worker : workers) worker.join();
  if (g_signals > 0 && seen == 0)
    board.Notice("Ctrl-C: no new work starts; the adapters at work finish first");
  seen = std::max<int>(seen, g_signals);
  board.Draw();

  const std::vector<GangRow> done = board.Rows();
  PrintSummary(in, done, seen > 0);
  std::string failures;
  int ran = 0;
  for (const GangRow& r : done) {
    if (r.result == GangRow::Result::Skipped) continue;
    ++ran;
    if (r.result == GangRow::Result::Done) continue;
    failures += (failures.empty() ? "" : "; ") + std::to_string(r.index) + " " + r.adapter +
                " " + ResultName(r.result) + ": " + r.reason;
  }
  if (ran == 0) return Fail("gang " + command.toStdString() + ": no free adapter with a servo");
  if (!failures.empty()) return Fail("gang " + command.toStdString() + ": " + failures);
  return kExitOk;
}
