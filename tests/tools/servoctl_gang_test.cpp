// Many adapters on the simulator: naming one with --adapter, `list`'s
// numbers and states, and `gang` running a command on every adapter at once,
// where one adapter's failure never stops the others and Ctrl-C lets every
// write or update already running finish.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "servoctl_runner.h"

namespace {

// Parses the run's whole stdout as one JSON document and returns its top object. Output that is
// not JSON, or not an object, gives an empty object, so a lookup in it reads as 0, false or an
// empty string instead of failing here.
QJsonObject Json(const ServoctlRun& run) { return QJsonDocument::fromJson(run.out.toUtf8()).object(); }

// The results of a gang run by adapter number, from its JSON.
std::map<int, QString> Results(const ServoctlRun& run) {
  // The map is keyed by the "index" each entry reports, not by its position in the array, so it is
  // ordered by adapter number. If two entries carried one index, only the later would stay, and
  // the size checks below would then fail. A missing "adapters" array gives an empty map.
  std::map<int, QString> results;
  for (const QJsonValue& a : Json(run)["adapters"].toArray())
    results[a.toObject()["index"].toInt()] = a.toObject()["result"].toString();
  return results;
}

// One row of the NamedAdapter table. args go between the simulator's options and "--json info",
// status is the exit code expected, kind is the servo kind info must report, and err is text that
// stderr must contain.
struct AdapterCase {
  const char* name;
  QStringList args;  // before the command
  int status;
  int kind;          // the servo info found (0: none)
  const char* err;
};

// gtest prints a parameter through this overload, so a failing case shows its name rather than the
// raw bytes of the struct.
void PrintTo(const AdapterCase& c, std::ostream* out) { *out << c.name; }

class NamedAdapter : public ::testing::TestWithParam<AdapterCase> {};

// Three adapters; the second has a kind-4 servo, so info tells which was used.
TEST_P(NamedAdapter, ChoosesTheAdapterOrSaysWhatIsPresent) {
  // The kind-4 servo sits only on adapter 2 ("2=4"), so info reporting kind 4 shows that adapter 2
  // was used, and kind 3 shows that another one was.
  const AdapterCase& c = GetParam();
  const ServoctlRun run =
      RunServoctl(QStringList{"--sim", "--sim-adapters", "3", "--sim-adapter-kind", "2=4"} +
                  c.args + QStringList{"--json", "info"});
  EXPECT_EQ(run.status, c.status) << run.err.toStdString();
  // Failing cases carry kind 0 and print no info JSON, so the kind check is skipped for them.
  if (c.kind) {
    EXPECT_EQ(Json(run)["kind"].toInt(), c.kind) << run.out.toStdString();
  }
  EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
}

// The lambda names each instance after its case, for example
// Names/NamedAdapter.ChoosesTheAdapterOrSaysWhatIsPresent/ByPath. In
// InUseWithoutANameTakesAFreeOne adapter 1 is busy and info reports kind 4, so the next free
// adapter (2) was taken, not adapter 3.
INSTANTIATE_TEST_SUITE_P(
    Names, NamedAdapter,
    ::testing::Values(
        AdapterCase{"ByPath", {"--adapter", "sim:adapter-2"}, 0, 4, ""},
        AdapterCase{"ByNumber", {"--adapter", "2"}, 0, 4, ""},
        AdapterCase{"NoneGivenTakesTheFirst", {}, 0, 3, ""},
        AdapterCase{"Unknown", {"--adapter", "9"}, 1, 0,
                    "no adapter '9'; present: 1 sim:adapter-1, 2 sim:adapter-2, 3 sim:adapter-3"},
        AdapterCase{"InUse", {"--sim-adapter-fault", "2=in-use", "--adapter", "2"}, 1, 0,
                    "The adapter is in use by another program."},
        AdapterCase{"InUseWithoutANameTakesAFreeOne", {"--sim-adapter-fault", "1=in-use"}, 0, 4,
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Three adapters with adapter 2 marked in use. The JSON form must number them from 1 and give each
// a path and a state. The text form is then checked on two adapters.
TEST(List, NumbersTheAdaptersAndSaysWhichAreFree) {
  const ServoctlRun run = RunServoctl(
      {"--sim", "--sim-adapters", "3", "--sim-adapter-fault", "2=in-use", "list", "--json"});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QJsonArray adapters = Json(run)["adapters"].toArray();
  ASSERT_EQ(adapters.size(), 3);
  // The array is indexed from 0 while adapter numbers start at 1, so states[1] belongs to adapter
  // 2, the one given the in-use fault.
  const char* states[] = {"free", "in use", "free"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(adapters[i].toObject()["index"].toInt(), i + 1);
    EXPECT_EQ(adapters[i].toObject()["path"].toString(), QString("sim:adapter-%1").arg(i + 1));
    EXPECT_EQ(adapters[i].toObject()["state"].toString(), states[i]);
  }
  // These contains checks match exact runs of spaces between the columns, so any change to the
  // text layout breaks them.
  const ServoctlRun text =
      RunServoctl({"--sim", "--sim-adapters", "2", "--sim-adapter-fault", "2=in-use", "list"});
  EXPECT_TRUE(text.out.contains("1  sim:adapter-1  \"USB Servo Programmer\"  free, mode 1"))
      << text.out.toStdString();
  EXPECT_TRUE(text.out.contains("2  sim:adapter-2  \"USB Servo Programmer\"  in use by another "
                                "program"))
      << text.out.toStdString();
}

// Each Gang test gets a temporary folder holding servo.svo, which SetUp reads from the simulated
// servo so that write commands have a real settings file. A failed read stops the test in SetUp.
class Gang : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const ServoctlRun made = RunServoctl({"--sim", "read", Settings()});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
  }
  // The file lives inside the temporary folder and goes away with it.
  QString Settings() const { return dir.filePath("servo.svo"); }
  QTemporaryDir dir;
};

TEST_F(Gang, UpdatesEveryAdapter) {
  // Each adapter count is its own servoctl run, so a count that fails does not hide the others.
  for (const int adapters : {1, 3, 8}) {
    const ServoctlRun run =
        RunServoctl({"--sim", "--sim-adapters", QString::number(adapters), "--json", "gang",
                     "update", SamplePath()});
    EXPECT_EQ(run.status, 0) << adapters << ": " << run.err.toStdString();
    const std::map<int, QString> results = Results(run);
    // A map the size of the adapter count also shows that every adapter reported a different
    // index.
    ASSERT_EQ(results.size(), static_cast<std::size_t>(adapters));
    for (const auto& [index, result] : results) EXPECT_EQ(result, "done") << index;
    // No interrupt fault is given, so "interrupted" must be false. The stderr check below counts,
    // for each adapter, its 50% line, allowing any run of spaces between the columns, and expects
    // exactly one per adapter.
    EXPECT_FALSE(Json(run)["interrupted"].toBool());
    // Not on a terminal: a plain line for every tenth percent of each adapter.
    for (int n = 1; n <= adapters; ++n)
      EXPECT_EQ(run.err.count(QRegularExpression(
                    QString("sim:adapter-%1 +SIM K3 +updating 50%\n").arg(n))),
                1)
          << n << ": " << run.err.toStdString();
  }
}

// One row of the GangTrouble table. command may hold the placeholders SETTINGS and FIRMWARE, which
// the test swaps for the fixture's servo.svo and the sample firmware, and results is the whole map
// the run must report.
struct TroubleCase {
  const char* name;
  QStringList args;  // the simulator's adapters and their faults
  QStringList command;
  std::map<int, QString> results;
};

void PrintTo(const TroubleCase& c, std::ostream* out) { *out << c.name; }

// Inheriting from Gang gives every case SetUp's servo.svo, which the write cases need.
class GangTrouble : public Gang, public ::testing::WithParamInterface<TroubleCase> {};

// One adapter's trouble is its own: the others are done, the run exits 1 and
// names the adapter that was not.
TEST_P(GangTrouble, TheOthersAreDone) {
  const TroubleCase& c = GetParam();
  // The copy is needed because c is const and replaceInStrings edits the list in place.
  QStringList command = c.command;
  command.replaceInStrings("SETTINGS", Settings());
  command.replaceInStrings("FIRMWARE", SamplePath());
  const ServoctlRun run = RunServoctl(QStringList{"--sim"} + c.args + QStringList{"--json", "gang"} +
                                      command);
  // The run exits 1 as soon as any adapter is not done, even when all the others succeeded.
  EXPECT_EQ(run.status, 1) << run.err.toStdString();
  EXPECT_EQ(Results(run), c.results) << run.out.toStdString();
  // For each adapter that did not finish, stderr must name it; both %1 take the index, so adapter
  // 2 gives "2 sim:adapter-2 ".
  for (const auto& [index, result] : c.results) {
    if (result == "done") continue;
    EXPECT_TRUE(run.err.contains(QString("%1 sim:adapter-%1 ").arg(index)))
        << run.err.toStdString();
  }
}

// Adapter 2 gets two faults at once in UnderChaos. A kind-2 servo is refused for a write as well
// as for an update without --yes, and a bad status on adapter 3's write marks only adapter 3 as
// failed.
INSTANTIATE_TEST_SUITE_P(
    Adapters, GangTrouble,
    ::testing::Values(
        TroubleCase{"PulledOutMidUpdate",
                    {"--sim-adapters", "3", "--sim-adapter-fault", "2=pull:60"},
                    {"update", "FIRMWARE"},
                    {{1, "done"}, {2, "failed"}, {3, "done"}}},
        TroubleCase{"UnderChaos",
                    {"--sim-adapters", "3", "--sim-adapter-fault", "2=chaos:7",
                     "--sim-adapter-fault", "2=silent"},
                    {"update", "FIRMWARE"},
                    {{1, "done"}, {2, "failed"}, {3, "done"}}},
        TroubleCase{"AKind2ServoIsRefused",
                    {"--sim-adapters", "3", "--sim-adapter-kind", "2=2"},
                    {"write", "SETTINGS"},
                    {{1, "done"}, {2, "refused"}, {3, "done"}}},
        TroubleCase{"AKind2ServoIsNotUpdatedWithoutYes",
                    {"--sim-adapters", "3", "--sim-adapter-kind", "2=2"},
                    {"update", "FIRMWARE"},
                    {{1, "done"}, {2, "refused"}, {3, "done"}}},
        TroubleCase{"AWriteRefusedByTheServo",
                    {"--sim-adapters", "3", "--sim-adapter-fault", "3=bad-status:203"},
                    {"write", "SETTINGS"},
                    {{1, "done"}, {2, "done"}, {3, "failed"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A skipped adapter does not fail the run: with adapter 2 done, the exit code is 0.
TEST_F(Gang, AnAdapterInUseIsSkipped) {
  const ServoctlRun run = RunServoctl({"--sim", "--sim-adapters", "2", "--sim-adapter-fault",
                                       "1=in-use", "--json", "gang", "write", Settings()});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(Results(run), (std::map<int, QString>{{1, "skipped"}, {2, "done"}}));
}

// The simulator sends its Ctrl-C as a POSIX signal; Windows has none to send.
#ifndef _WIN32
// Ctrl-C as adapter 1 sends its first firmware record: every update already
// running finishes; an adapter that had not begun does not begin.
TEST_F(Gang, CtrlCLetsEveryRunningUpdateFinish) {
  // A 1 ms pace keeps the three updates overlapping, so the interrupt on adapter 1 comes while
  // work is still running.
  const ServoctlRun run =
      RunServoctl({"--sim", "--sim-adapters", "3", "--sim-pace-ms", "1", "--sim-adapter-fault",
                   "1=interrupt:130", "--json", "gang", "update", SamplePath()});
  const std::map<int, QString> results = Results(run);
  // Adapters that never began still appear in the results, so all three are expected.
  ASSERT_EQ(results.size(), 3u) << run.out.toStdString() << run.err.toStdString();
  EXPECT_EQ(results.at(1), "done") << "its update was running";
  // No adapter may be left failed or half done: each is either finished or never started.
  for (const auto& [index, result] : results)
    EXPECT_TRUE(result == "done" || result == "not started") << index << ": " << result.toStdString();
  EXPECT_TRUE(Json(run)["interrupted"].toBool());
  EXPECT_TRUE(run.err.contains("Ctrl-C: no new work starts")) << run.err.toStdString();
}

// Ctrl-C while adapter 1 is still being attached: it never begins its update.
TEST_F(Gang, NothingBeginsAfterCtrlC) {
  const ServoctlRun run =
      RunServoctl({"--sim", "--sim-adapters", "3", "--sim-adapter-fault", "1=interrupt:145",
                   "--json", "gang", "update", SamplePath()});
  // Unlike the previous test, the exit code is checked here: with adapter 1 never started, the run
  // exits 1.
  EXPECT_EQ(run.status, 1);
  const std::map<int, QString> results = Results(run);
  ASSERT_EQ(results.size(), 3u) << run.out.toStdString() << run.err.toStdString();
  EXPECT_EQ(results.at(1), "not started");
  EXPECT_TRUE(Json(run)["interrupted"].toBool());
  for (const auto& [index, result] : results)
    EXPECT_TRUE(result == "done" || result == "not started") << index << ": " << result.toStdString();
}
#endif

// With no servo on any adapter, every adapter is skipped and nothing is done, so the run exits 1.
// Compare AnAdapterInUseIsSkipped, where one adapter was done and the exit was 0.
TEST_F(Gang, AdaptersWithoutAServoAreSkipped) {
  const ServoctlRun run =
      RunServoctl({"--sim", "--sim-adapters", "2", "--sim-no-servo", "--json", "gang", "info"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Results(run), (std::map<int, QString>{{1, "skipped"}, {2, "skipped"}}));
  EXPECT_TRUE(run.err.contains("gang info: no free adapter with a servo")) << run.err.toStdString();
}

// This is the text form, without --json. Only adapter 1's line is matched in full, with its column
// widths; adapter 2 is only checked for being present.
TEST_F(Gang, InfoShowsEveryServo) {
  const ServoctlRun run = RunServoctl(
      {"--sim", "--sim-adapters", "2", "--sim-adapter-kind", "2=4", "gang", "info"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(" 1 sim:adapter-1        SIM K3     3")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(" 2 sim:adapter-2")) << run.out.toStdString();
}

// Each of these command lines must be refused as a usage error (exit 2): gang alone, gang with
// read, gang write with no file, and --adapter given to show.
TEST(GangUsage, NeedsACommandItKnows) {
  for (const QStringList& args : {QStringList{"gang"}, QStringList{"gang", "read", "x.svo"},
                                  QStringList{"gang", "write"}, QStringList{"--adapter", "1", "show", "x.svo"}}) {
    const ServoctlRun run = RunServoctl(QStringList{"--sim"} + args);
    EXPECT_EQ(run.status, 2) << args.join(' ').toStdString() << ": " << run.err.toStdString();
  }
}

}  // namespace
