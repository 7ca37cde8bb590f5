// servoctl batch: one setup for a line of servos. Each servo is written and
// verified; then the person takes it out and puts the next one in. Ctrl-C
// ends the run between servos, never in the middle of a write.
#include <QJsonArray>
#include <QJsonObject>
#include <csignal>

#include "block_files.h"
#include "invocation.h"
#include "link/servo_identity.h"
#include "output.h"

namespace {

// Written only by the handler and read between servos; a volatile sig_atomic_t is what a signal
// handler may write.
volatile std::sig_atomic_t interrupted = 0;
extern "C" void OnInterrupt(int) { interrupted = 1; }

struct ServoResult {
  int number;
  std::string name;
  // The reason text from WriteAndVerify, kept for the summary.
  std::string failure;  // empty: written and verified
};

void Say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace

int RunBatch(const Invocation& in) {
  std::string error;
  const std::optional<ParameterBlock> file = ReadBlockFile(in.files[0], error);
  if (!file) return Fail(error);
  Session session(in.session);
  if (std::string why = session.AttachAdapter(); !why.empty()) return Fail(why);
  // The handler is installed only after the file is read and the adapter attached, so an earlier
  // Ctrl-C ends the program as usual. SIG_DFL puts the default back once the loop is over.
  std::signal(SIGINT, OnInterrupt);
  const auto stop = [] { return interrupted != 0; };

  std::vector<ServoResult> results;
  Say("waiting for a servo (Ctrl-C ends the run)");
  bool servoIn = session.WaitForNextServo(stop, true);
  // stop() is looked at only between servos, so a write already begun finishes before the
  // interrupt ends the run.
  while (servoIn && !stop()) {
    // Numbers start at 1. The name is read again after WriteAndVerify, so the report shows the
    // name the link holds once the write is done.
    ServoResult outcome{static_cast<int>(results.size()) + 1, session.link.ServoName, {}};
    outcome.failure = WriteAndVerify(session, *file);
    outcome.name = session.link.ServoName;
    Say("servo " + std::to_string(outcome.number) + " (" + outcome.name + "): " +
        (outcome.failure.empty() ? "written and verified" : "FAILED: " + outcome.failure) +
        "; done, next");
    results.push_back(outcome);
    // A false return (stopped while waiting for the servo to come out) ends the run without
    // waiting for another servo.
    if (!session.WaitForRemoval(stop)) break;
    servoIn = session.WaitForNextServo(stop, false);
  }
  std::signal(SIGINT, SIG_DFL);

  int failed = 0;
  QJsonArray failures;
  for (const ServoResult& o : results) {
    if (o.failure.empty()) continue;
    ++failed;
    failures.append(QJsonObject{{"servo", o.number},
                                {"name", QString::fromStdString(o.name)},
                                {"reason", QString::fromStdString(o.failure)}});
  }
  // Written and verified share one count, because each servo either passes WriteAndVerify or fails
  // it. For example, 5 servos with 2 failures gives servos 5, written 3, verified 3.
  const int verified = static_cast<int>(results.size()) - failed;
  if (in.json) {
    PrintJson(QJsonObject{{"servos", static_cast<int>(results.size())},
                          {"written", verified},
                          {"verified", verified},
                          {"failed", failures},
                          {"interrupted", interrupted != 0}});
  } else {
    PrintLine("servos: " + std::to_string(results.size()) + ", written and verified: " +
              std::to_string(verified) + ", failed: " + std::to_string(failed));
    // The text listing reuses the JSON failure objects, so both outputs report the same reasons.
    for (const QJsonValue& f : failures) {
      const QJsonObject o = f.toObject();
      PrintLine("  servo " + std::to_string(o["servo"].toInt()) + " (" +
                o["name"].toString().toStdString() + "): " + o["reason"].toString().toStdString());
    }
  }
  // Any single failed servo makes the whole run exit with kExitFailed.
  return failed == 0 ? kExitOk : kExitFailed;
}
