// servoctl against the simulator: each command's success and its main
// failures, the exit codes, the JSON shapes, and files left whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>

#include "params/parameter_block.h"
#include "servoctl_runner.h"

namespace {

class Servoctl : public ::testing::Test {
 protected:
  // Each test runs in its own fixture object, so every path built here lands in a fresh temporary
  // directory. QTemporaryDir removes that directory and its files when the fixture is destroyed,
  // so tests never see one another's files.
  QString P(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // ASSERT_TRUE may only stand in a function returning void. A failed write returns from Write
  // alone and records a fatal failure, with the path as the message.
  static void Write(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(WriteBytes(path, bytes)) << path.toStdString();
  }
  static QByteArray Read(const QString& path) { return ReadBytes(path); }
  // The simulated servo's own block, as servoctl reads it.
  QByteArray ServoBlock(const QStringList& sim = {}) {
    // The caller's simulator options go between --sim and the command. For example,
    // ServoBlock({"--sim-kind", "4"}) runs "servoctl --sim --sim-kind 4 read <dir>/own.svo". Each
    // call overwrites own.svo. EXPECT rather than ASSERT lets the function still return what the
    // file holds after a failed run.
    const ServoctlRun run = RunServoctl(QStringList{"--sim"} + sim + QStringList{"read", P("own.svo")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return Read(P("own.svo"));
  }
  // Parses what the run wrote to stdout. On a parse error the check reports the raw output.
  // doc.object() then yields an empty object, so later key lookups fail their checks instead of
  // crashing.
  static QJsonObject Json(const ServoctlRun& run) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return doc.object();
  }
  QTemporaryDir dir;
};

// One row of the command table: the arguments, the expected exit status, and a piece of text that
// stdout and stderr must each contain. The text is a substring, not the whole stream.
struct Case {
  const char* name;
  QStringList args;
  int status;
  const char* out;  // contained in stdout
  const char* err;  // contained in stderr
};

class Outcomes : public Servoctl, public ::testing::WithParamInterface<Case> {};

// Every failing run must explain itself on stderr. A status of 1 allows exactly one line. A status
// of 2, the usage errors in the table below, allows exactly two, counted by newline characters.
TEST_P(Outcomes, ExitStatusAndMessage) {
  const Case& c = GetParam();
  const ServoctlRun run = RunServoctl(c.args);
  EXPECT_EQ(run.status, c.status) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.out))) << run.out.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
  if (c.status != 0) {
    EXPECT_EQ(run.err.count('\n'), c.status == 2 ? 2 : 1) << "one line says why";
  }
}

// The exit statuses form three groups. 0 means success. 1 means the adapter, the servo or a file
// refused; for example, fail-read:205 makes the 205 "read block" command fail. 2 means the command
// line itself is wrong, including defaults without --yes when stdin is not a terminal. The name
// lambda turns each row's name into the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Commands, Outcomes,
    ::testing::Values(
        Case{"InfoKind3", {"--sim", "info"}, 0, "Kind:         3\nFirmware:     V02011F\nName:         SIM K3\nManufactured: 2021/1/9", ""},
        Case{"InfoKind4", {"--sim", "--sim-kind", "4", "info"}, 0, "Kind:         4", ""},
        Case{"InfoKind2", {"--sim", "--sim-kind", "2", "info"}, 0, "Kind:         2", ""},
        Case{"NoAdapter", {"--sim", "--sim-no-adapter", "info"}, 1, "", "no adapter found"},
        Case{"NoServo", {"--sim", "--sim-no-servo", "--wait", "2", "info"}, 1, "", "no servo found within 2 s"},
        Case{"AdapterRefused", {"--sim", "--sim-refuse-open", "info"}, 1, "", "permission denied (see the manual, Linux permissions)"},
        Case{"AdapterInUse", {"--sim", "--sim-fault", "in-use", "info"}, 1, "", "servoctl: The adapter is in use by another program.\n"},
        Case{"SilentAdapter", {"--sim", "--sim-fault", "silent", "info"}, 1, "", "did not pass its check"},
        Case{"BlockReadFails", {"--sim", "--sim-fault", "fail-read:205", "info"}, 1, "", "Error 03:Can't read parameter!"},
        Case{"DefaultsRestores", {"--sim", "--yes", "defaults"}, 0, "factory settings restored", ""},
        Case{"DefaultsRefusedByTheServo", {"--sim", "--yes", "--sim-fault", "bad-status:90", "defaults"}, 1, "", "Error! Can't set default!"},
        Case{"DefaultsNotForKind4", {"--sim", "--sim-kind", "4", "--yes", "defaults"}, 1, "", "cannot restore its factory settings"},
        Case{"DefaultsNeedYesWithoutATerminal", {"--sim", "defaults"}, 2, "", "needs --yes"},
        Case{"UnknownCommand", {"frobnicate"}, 2, "", "unknown command"},
        Case{"MissingFile", {"--sim", "read"}, 2, "", "read takes 1 file argument"},
        Case{"BadSimKind", {"--sim", "--sim-kind", "5", "info"}, 2, "", "--sim-kind"},
        Case{"SimOptionWithoutSim", {"--sim-kind", "3", "info"}, 2, "", "needs --sim"},
        Case{"BadFault", {"--sim", "--sim-fault", "explode", "info"}, 2, "", "--sim-fault"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each verb must appear in the general help, indented by two spaces. Its own "--help" must exit 0
// and begin with a usage line naming that verb.
TEST_F(Servoctl, HelpIsCompleteForEveryCommand) {
  const ServoctlRun general = RunServoctl({"--help"});
  EXPECT_EQ(general.status, 0);
  for (const char* verb : {"list", "info", "read", "write", "defaults", "update", "show", "diff", "batch"}) {
    EXPECT_TRUE(general.out.contains(QString("  ") + verb)) << verb;
    const ServoctlRun one = RunServoctl({verb, "--help"});
    EXPECT_EQ(one.status, 0) << verb;
    EXPECT_TRUE(one.out.startsWith(QString("Usage: servoctl [options] ") + verb)) << verb;
  }
}

// The pattern i*7+3, truncated to a char, gives 95 distinct bytes, because 7 is odd and fewer than
// 256 values are used. For example, byte 0 is 3, byte 1 is 10, and byte 40 is 283, which wraps to
// 27. A dropped, repeated or shifted byte in out.svo therefore breaks the comparison.
TEST_F(Servoctl, ReadSavesTheServosBlockExactly) {
  QByteArray block(95, '\0');
  for (int i = 0; i < 95; ++i) block[i] = static_cast<char>(i * 7 + 3);
  Write(P("given.svo"), block);
  const ServoctlRun run = RunServoctl({"--sim", "--sim-block", P("given.svo"), "read", P("out.svo")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(Read(P("out.svo")), block);
}

// The read of the block fails before any data arrives. The existing file must still hold its old
// bytes, not be truncated or replaced.
TEST_F(Servoctl, AFailedReadLeavesAnExistingFileAlone) {
  Write(P("keep.svo"), QByteArray("precious"));
  const ServoctlRun run = RunServoctl({"--sim", "--sim-fault", "fail-read:205", "read", P("keep.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Read(P("keep.svo")), QByteArray("precious"));
}

// The missing parent folders make the output file impossible to create. That is a failure, status
// 1, not a usage error, and the message starts with the program's prefix.
TEST_F(Servoctl, AFileThatCannotBeWrittenIsAFailureWithTheReason) {
  const ServoctlRun run = RunServoctl({"--sim", "read", P("no/such/folder/out.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.startsWith("servoctl: cannot write ")) << run.err.toStdString();
}

TEST_F(Servoctl, WriteTakesTheFilesSettingsAndVerifies) {
  const QByteArray own = ServoBlock();
  ASSERT_EQ(own.size(), 95);
  QByteArray file = own;
  // The cast wraps within a byte. For example, an angle byte of 5 becomes -5, which is stored as
  // 251. The byte always differs from the servo's, so write has something to change.
  file[block_offset::Angle1] = static_cast<char>(own[block_offset::Angle1] - 10);
  file[block_offset::NameField] = 'X';  // not the editor's: the servo keeps its own
  Write(P("setup.svo"), file);
  const ServoctlRun run = RunServoctl({"--sim", "write", P("setup.svo")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("verified"));
}

// The stuck-byte fault keeps byte 4 from taking the written value. The verification read-back must
// name that offset and show the written value in hex.
TEST_F(Servoctl, WriteNamesTheBytesThatDidNotTake) {
  const QByteArray own = ServoBlock();
  QByteArray file = own;
  file[block_offset::Angle1] = static_cast<char>(own[block_offset::Angle1] - 10);
  Write(P("setup.svo"), file);
  const ServoctlRun run =
      RunServoctl({"--sim", "--sim-fault", "stuck-byte:4", "write", P("setup.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("verify failed: byte 4 (wrote 0x")) << run.err.toStdString();
}

// Both a 10-byte file and a missing file are failures with status 1. A file of the wrong size is
// rejected as not a configuration file before any transfer.
TEST_F(Servoctl, WriteRefusesWhatIsNotAConfigurationFile) {
  Write(P("short.svo"), QByteArray(10, 'x'));
  ServoctlRun run = RunServoctl({"--sim", "write", P("short.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("is not a configuration file")) << run.err.toStdString();
  run = RunServoctl({"--sim", "write", P("missing.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("cannot read")) << run.err.toStdString();
}

// The fail-write:203 fault makes the 203 "write block" command fail, and the program's own error
// text must reach stderr unchanged. A kind-2 servo is refused with a message naming its kind.
TEST_F(Servoctl, WriteFailuresCarryTheProgramsMessage) {
  Write(P("setup.svo"), ServoBlock());
  ServoctlRun run = RunServoctl({"--sim", "--sim-fault", "fail-write:203", "write", P("setup.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("Error 06:Can't write parameter!"));
  run = RunServoctl({"--sim", "--sim-kind", "2", "write", P("setup.svo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("kind 2")) << run.err.toStdString();
}

// The simulator exposes one adapter. Four scenarios are checked in turn: a normal adapter, one
// whose open is refused, one held by another program, and no adapter at all. A refused open
// reports access false, a null mode and a hint mentioning udev.
TEST_F(Servoctl, ListShowsAdaptersAndWhetherTheyMayBeOpened) {
  QJsonObject json = Json(RunServoctl({"--sim", "list", "--json"}));
  QJsonArray adapters = json["adapters"].toArray();
  ASSERT_EQ(adapters.size(), 1);
  EXPECT_EQ(adapters[0].toObject()["path"].toString(), "sim:adapter-1");
  EXPECT_EQ(adapters[0].toObject()["product"].toString(), "USB Servo Programmer");
  EXPECT_EQ(adapters[0].toObject()["mode"].toInt(), 1);
  EXPECT_TRUE(adapters[0].toObject()["access"].toBool());

  json = Json(RunServoctl({"--sim", "--sim-refuse-open", "list", "--json"}));
  const QJsonObject refused = json["adapters"].toArray()[0].toObject();
  EXPECT_FALSE(refused["access"].toBool());
  EXPECT_TRUE(refused["mode"].isNull());
  EXPECT_TRUE(refused["hint"].toString().contains("udev"));

  json = Json(RunServoctl({"--sim", "--sim-fault", "in-use", "list", "--json"}));
  const QJsonObject inUse = json["adapters"].toArray()[0].toObject();
  EXPECT_FALSE(inUse["access"].toBool());
  EXPECT_TRUE(inUse["inUse"].toBool());
  // This checks the refused-open object from the second run: a permission failure must not be
  // reported as in use.
  EXPECT_FALSE(refused["inUse"].toBool()) << "only another program's hold is in use";
  const ServoctlRun text = RunServoctl({"--sim", "--sim-fault", "in-use", "list"});
  EXPECT_EQ(text.status, 0);
  EXPECT_TRUE(text.out.contains("sim:adapter-1  \"USB Servo Programmer\"  in use by another program"))
      << text.out.toStdString();

  json = Json(RunServoctl({"--sim", "--sim-no-adapter", "list", "--json"}));
  EXPECT_TRUE(json["adapters"].toArray().isEmpty());
}

// The same four facts as the text form of InfoKind3, under their JSON keys.
TEST_F(Servoctl, InfoAsJson) {
  const QJsonObject json = Json(RunServoctl({"--sim", "info", "--json"}));
  EXPECT_EQ(json["kind"].toInt(), 3);
  EXPECT_EQ(json["firmware"].toString(), "V02011F");
  EXPECT_EQ(json["name"].toString(), "SIM K3");
  EXPECT_EQ(json["manufactured"].toString(), "2021/1/9");
}

// Servo 2 of 3 fails to write. The batch still goes on to servo 3, so "done, next" appears once
// for each of the three servos. The exit status is 1 because one failed. The failure entry carries
// the servo number as given to --sim-fail-servo, and the program's error text.
TEST_F(Servoctl, BatchOfThreeWithOneFailing) {
  Write(P("setup.svo"), ServoBlock());
  const ServoctlRun run = RunServoctl(
      {"--sim", "--sim-servos", "3", "--sim-fail-servo", "2", "batch", P("setup.svo"), "--json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.count("done, next"), 3) << run.err.toStdString();
  const QJsonObject json = Json(run);
  EXPECT_EQ(json["servos"].toInt(), 3);
  EXPECT_EQ(json["written"].toInt(), 2);
  EXPECT_EQ(json["verified"].toInt(), 2);
  const QJsonArray failed = json["failed"].toArray();
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0].toObject()["servo"].toInt(), 2);
  EXPECT_EQ(failed[0].toObject()["reason"].toString(), "Error 06:Can't write parameter!");
}

// With every servo good, the text summary counts 2 written and verified, and the exit status is 0.
TEST_F(Servoctl, BatchWithAllGoodEndsWithZero) {
  Write(P("setup.svo"), ServoBlock());
  const ServoctlRun run = RunServoctl({"--sim", "--sim-servos", "2", "batch", P("setup.svo")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("servos: 2, written and verified: 2, failed: 0")) << run.out.toStdString();
}

// show reads only the file, so it runs without --sim. In the JSON form, each setting's text is the
// decimal form of its numeric value, checked here for the angle. The --kind option changes how the
// same 95 bytes are read: the kind-4 view has ProPTL and no Servo Angle.
TEST_F(Servoctl, ShowListsEverySettingInWordsAndAsJson) {
  Write(P("a.svo"), ServoBlock());
  ServoctlRun run = RunServoctl({"show", P("a.svo")});
  EXPECT_EQ(run.status, 0);
  for (const char* name : {"Servo Angle:", "Servo Neutral:", "Damping Factor:", "PWM Power:",
                           "Sensitivity:", "Lose PPM Protection:", "Soft Start:", "Inversion:",
                           "PPM Range:", "Level 3 PWM:"})
    EXPECT_TRUE(run.out.contains(name)) << name;
  const QJsonObject json = Json(RunServoctl({"show", P("a.svo"), "--json"}));
  EXPECT_EQ(json["kind"].toInt(), 3);
  const QJsonObject angle = json["settings"].toObject()["angle"].toObject();
  EXPECT_EQ(angle["name"].toString(), "Servo Angle");
  EXPECT_TRUE(angle["value"].isDouble());
  EXPECT_EQ(angle["text"].toString(), QString::number(angle["value"].toInt()));

  run = RunServoctl({"show", "--kind", "4", P("a.svo")});
  EXPECT_TRUE(run.out.contains("ProPTL:")) << run.out.toStdString();
  EXPECT_FALSE(run.out.contains("Servo Angle")) << run.out.toStdString();
}

// One byte to change, the bits to flip in it, the servo kind used both for the simulator and for
// --kind, and the setting key that diff must report.
struct OneField {
  const char* name;
  std::size_t offset;
  std::uint8_t xorMask;
  int kind;
  const char* setting;  // the one key diff must name
};

class DiffOneField : public Servoctl, public ::testing::WithParamInterface<OneField> {};

// XOR changes the byte whatever its value. For example, mask 0x04 turns 0x5A into 0x5E. That
// single change must give exactly one difference, under the expected key, with different texts on
// each side. diff exits 1 when the files differ. It exits 0 with empty output when a file is
// compared with itself.
TEST_P(DiffOneField, NamesTheSettingWithBothValues) {
  const OneField& c = GetParam();
  const QByteArray a = ServoBlock({"--sim-kind", QString::number(c.kind)});
  QByteArray b = a;
  b[static_cast<qsizetype>(c.offset)] = static_cast<char>(b[static_cast<qsizetype>(c.offset)] ^ c.xorMask);
  Write(P("a.svo"), a);
  Write(P("b.svo"), b);
  const QStringList kind{"--kind", QString::number(c.kind)};
  const ServoctlRun run = RunServoctl(kind + QStringList{"diff", P("a.svo"), P("b.svo"), "--json"});
  EXPECT_EQ(run.status, 1) << "they differ";
  const QJsonArray differences = Json(run)["differences"].toArray();
  ASSERT_EQ(differences.size(), 1) << run.out.toStdString();
  const QJsonObject d = differences[0].toObject();
  EXPECT_EQ(d["setting"].toString(), c.setting);
  EXPECT_NE(d["a"].toObject()["text"], d["b"].toObject()["text"]);
  const ServoctlRun same = RunServoctl(kind + QStringList{"diff", P("a.svo"), P("a.svo")});
  EXPECT_EQ(same.status, 0);
  EXPECT_TRUE(same.out.isEmpty());
}

// ModeFlags appears twice. Bit 0x10 is soft start in a kind-3 block, and bit 0x02 is inversion in
// a kind-4 block, so the key depends on both the bit and the kind.
INSTANTIATE_TEST_SUITE_P(
    Fields, DiffOneField,
    ::testing::Values(OneField{"Angle", block_offset::Angle1, 0x04, 3, "angle"},
                      OneField{"Neutral", block_offset::Neutral, 0x01, 3, "neutral"},
                      OneField{"SoftStart", block_offset::ModeFlags, 0x10, 3, "soft_start"},
                      OneField{"Level2Pwm", block_offset::L2Pwm, 0x20, 3, "level2_pwm"},
                      OneField{"Kind4ProPtl", block_offset::ProPtl, 0x08, 4, "proptl"},
                      OneField{"Kind4Inversion", block_offset::ModeFlags, 0x02, 4, "inversion"}),
    [](const auto& info) { return std::string(info.param.name); });

// The name byte and the production year change, yet diff must find no difference and exit 0,
// because it compares settings only.
TEST_F(Servoctl, NameAndDateAreNoSettingsOfTheEditor) {
  const QByteArray a = ServoBlock();
  QByteArray b = a;
  b[block_offset::NameField] = 'Z';
  b[block_offset::ProdYear] = 30;
  Write(P("a.svo"), a);
  Write(P("b.svo"), b);
  const ServoctlRun run = RunServoctl({"diff", P("a.svo"), P("b.svo")});
  EXPECT_EQ(run.status, 0) << run.out.toStdString();
}

// --- update -----------------------------------------------------------------

TEST_F(Servoctl, UpdateFlashesTheSampleFirmware) {
  // SAMPLE_SFW_PATH and SERVOCTL_PATH come from the build. Progress goes to stderr, where the
  // checks confirm it starts at 0%, prints 50% exactly once and never prints 100%.
  const ServoctlRun run = RunServoctl({"--sim", "update", SAMPLE_SFW_PATH});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("firmware updated")) << run.out.toStdString();
  // Not a terminal: plain percentage lines, each once, none at 100.
  EXPECT_TRUE(run.err.startsWith("0%\n")) << run.err.left(200).toStdString();
  EXPECT_TRUE(run.err.contains("\n50%\n"));
  EXPECT_FALSE(run.err.contains("100%"));
  EXPECT_EQ(run.err.count("\n50%\n"), 1);
}

// The sample firmware is copied into the test directory so its path sits beside the garbage file.
// Each refusal must exit 1 with its own message: an unreadable file, a missing file, a firmware
// that does not fit kind 4, kind 2 without --yes, and no adapter.
TEST_F(Servoctl, UpdateRefusals) {
  Write(P("garbage.sfw"), QByteArray("not a firmware file at all"));
  QFile::copy(SAMPLE_SFW_PATH, P("sample.sfw"));
  struct Refusal {
    QStringList args;
    const char* err;
  } refusals[] = {
      {{"--sim", "update", P("garbage.sfw")}, "Error Update-03 Can't read firmware file."},
      {{"--sim", "update", P("missing.sfw")}, "No such file or directory"},
      {{"--sim", "--sim-kind", "4", "update", P("sample.sfw")}, "Error 1031:Firmware is incorrect."},
      {{"--sim", "--sim-kind", "2", "update", P("sample.sfw")}, "--yes is needed"},
      {{"--sim", "--sim-no-adapter", "update", P("sample.sfw")}, "no adapter found"},
  };
  for (const Refusal& r : refusals) {
    const ServoctlRun run = RunServoctl(r.args);
    EXPECT_EQ(run.status, 1) << r.err;
    EXPECT_TRUE(run.err.contains(r.err)) << run.err.toStdString();
  }
}

// With --yes, a kind-2 servo is updated and the run exits 0. The warning about the unknown module
// model is still printed on stderr.
TEST_F(Servoctl, UpdateAsksNothingWithYes) {
  const ServoctlRun run = RunServoctl({"--sim", "--sim-kind", "2", "--yes", "update", SAMPLE_SFW_PATH});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Unable to determine the current module model."));
}

// Windows has no signal to send another process; Ctrl-C there reaches the
// same SIGINT handler through the C runtime.
#ifndef _WIN32
TEST_F(Servoctl, CtrlCEndsABatchBetweenServosWithItsSummary) {
  Write(P("setup.svo"), ServoBlock());
  QProcess process;
  // With 10000 servos the batch cannot finish before the signal arrives.
  process.start(QStringLiteral(SERVOCTL_PATH),
                {"--sim", "--sim-servos", "10000", "batch", P("setup.svo"), "--json"});
  ASSERT_TRUE(process.waitForStarted());
  process.setReadChannel(QProcess::StandardError);
  QByteArray err;
  // Reads stderr until the first servo is reported done, waiting up to 10 s for each chunk. The
  // signal then falls after at least one whole servo.
  while (!err.contains("done, next") && process.waitForReadyRead(10000))
    err += process.readAllStandardError();
  ASSERT_TRUE(err.contains("done, next")) << err.toStdString();
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  // A normal exit with code 0 shows that the handler let the program stop after the servo it was
  // on and print its summary. The JSON then marks the batch as interrupted, and every counted
  // servo is verified.
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by itself, not by the signal";
  EXPECT_EQ(process.exitCode(), 0);
  const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  EXPECT_TRUE(summary["interrupted"].toBool());
  EXPECT_GE(summary["servos"].toInt(), 1);
  EXPECT_LT(summary["servos"].toInt(), 10000);
  EXPECT_EQ(summary["verified"].toInt(), summary["servos"].toInt()) << "no servo cut off mid-write";
}
#endif

// The manual page lists "help [command]"; help answers for itself too. The
// fault option names the command codes it takes.
TEST_F(Servoctl, HelpExplainsItselfAndTheFaultCommandCodes) {
  const ServoctlRun help = RunServoctl({"help", "help"});
  EXPECT_EQ(help.status, 0) << help.err.toStdString();
  EXPECT_TRUE(help.out.startsWith("Usage: servoctl help [COMMAND]")) << help.out.toStdString();
  const ServoctlRun general = RunServoctl({"help"});
  EXPECT_EQ(general.status, 0);
  EXPECT_TRUE(general.out.contains("  help [COMMAND]"));
  // simplified() collapses runs of spaces and line breaks. A code and its description still match
  // when the help aligns them in columns or wraps them across lines.
  for (const char* code : {"138 identify", "205 read block", "203 write block",
                           "90 restore defaults", "128 boot query", "129 mask", "130 update",
                           "131 boot exit", "144 adapter", "145 adapter"}) {
    EXPECT_TRUE(general.out.simplified().contains(code)) << code;
  }
}

}  // namespace
