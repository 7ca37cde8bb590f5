// The update procedure against the simulated boot loader: every exit, the
// progress, the adapter that needs its mode switched, the model question.
#include <gtest/gtest.h>

#include <functional>

#include "hex_lines.h"
#include "link/command_codes.h"
#include "update_harness.h"

namespace {

// The memo echoes the boot loader's three version digits after "V"; 130 is what the simulated
// loader answers unless a test sets another, as the V072 row does.
const std::string kBootLine = "Boot Version:V130";
// In the table this is added last when the file dialog is cancelled and after an erase or write
// failure.
const std::string kAborted = "Error Update,please check connect.";

// Header, an erase of page 0, two data lines, the end record.
std::vector<std::string> SmallImage(const std::string& header = "@3301SIM K3") {
  // Header bytes 0x33 0x01 and model "SIM K3" match what the simulated servo reports after
  // Ready(), so only rows that change one of them fail on it.
  return {header, "$0000", HexLine(0x0000, Bytes(16)), HexLine(0x0010, Bytes(16, 16)),
          ":00000001FF"};
}

// One row per way the update can end. arrange breaks one step after Ready(), and memo is the exact
// list of lines the update adds. bootExit says whether BootExit went out once, and pollAfter
// whether the poll timer runs again afterwards.
struct ExitCase {
  const char* name;
  std::function<void(UpdateHarness&, FirmwareFiles&)> arrange;
  std::vector<std::string> memo;
  bool bootExit;
  bool pollAfter;
  ProcedureOutcome outcome;
};

class UpdateExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(UpdateExitTest, AppendsItsLinesSendsBootExitAndLeavesThePoll) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  // Every row starts from the small image packed as a firmware file, and arrange may swap it.
  h.ui.file = files.Packed(Joined(SmallImage()));
  GetParam().arrange(h, files);
  h.ui.timer = true;  // the update must stop it first

  // imgUPFClick runs the whole procedure and returns the step where it ended and how.
  const ProcedureOutcome outcome = h.update.imgUPFClick();

  EXPECT_EQ(h.ui.memo, GetParam().memo);
  EXPECT_EQ(h.CountSent(command::BootExit), GetParam().bootExit ? 1 : 0);
  EXPECT_EQ(h.ui.timer, GetParam().pollAfter);
  // Outcome and step are compared by name, so a mismatch prints readable text.
  EXPECT_EQ(OutcomeName(outcome.outcome), std::string(OutcomeName(GetParam().outcome.outcome)));
  EXPECT_EQ(StepName(outcome.step), std::string(StepName(GetParam().outcome.step)));
}

void Nothing(UpdateHarness&, FirmwareFiles&) {}

// Only the link check refusal sends no BootExit; once the boot query has gone out, every exit
// sends it. The link check refusal, the cancelled file dialog and the erase and write failures
// leave the poll stopped, while the rest restart it.
INSTANTIATE_TEST_SUITE_P(
    ExitTable, UpdateExitTest,
    ::testing::Values(
        ExitCase{"LinkCheckFailed",
                 [](UpdateHarness& h, FirmwareFiles&) { h.link.PollBusy = true; },
                 {"Error :Please check connect of module!"},
                 false,
                 false,
                 ProcedureOutcome::RefusedAt(Step::LinkCheck)},
        ExitCase{"BootAnswerNotV",
                 [](UpdateHarness& h, FirmwareFiles&) {
                   h.adapter->Faults().AnswerStatus(0, 0, 1, command::BootQuery);
                 },
                 {"Boot Version:ERROR!"},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::BootQuery)},
        ExitCase{"BootLoaderTooOld",
                 [](UpdateHarness& h, FirmwareFiles&) {
                   // V072 is older than the update accepts, so it stops right after echoing the
                   // version.
                   h.BootLoader().SetBootVersion({'0', '7', '2'});
                 },
                 {"Boot Version:V072",
                  "Boot Version is too old, Can't update.Please use v1.1 software to update."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::BootTooOld)},
        ExitCase{"FileDialogCancelled",
                 [](UpdateHarness& h, FirmwareFiles&) { h.ui.file.reset(); },
                 {kBootLine, kAborted},
                 true,
                 false,
                 ProcedureOutcome::CancelledAt(Step::FileChoice)},
        ExitCase{
            "FileNotAContainer",
            [](UpdateHarness& h, FirmwareFiles& f) { h.ui.file = f.Plain(Joined(SmallImage())); },
            {kBootLine, "Error Update-03 Can't read firmware file."},
            true,
            true,
                 ProcedureOutcome::FailedAt(Step::FileLoad)},
        ExitCase{"FileMissing",
                 [](UpdateHarness& h, FirmwareFiles& f) {
                   // A path to a file that was never created fails at the same step, with the same
                   // line, as a plain file that is not a container.
                   h.ui.file = (f.Folder() / "missing.sfw").string();
                 },
                 {kBootLine, "Error Update-03 Can't read firmware file."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::FileLoad)},
        ExitCase{"ImageEmpty",
                 [](UpdateHarness& h, FirmwareFiles& f) { h.ui.file = f.Packed(""); },
                 {kBootLine, "Error Update-03 Can't read firmware file."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::FileLoad)},
        ExitCase{"HeaderNotHexadecimal",
                 [](UpdateHarness& h, FirmwareFiles& f) {
                   // The 'X' makes the first header pair non-hex, which counts as an unreadable
                   // file (Update-03).
                   h.ui.file = f.Packed(Joined(SmallImage("@33X1SIM K3")));
                 },
                 {kBootLine, "Error Update-03 Can't read firmware file."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::FileLoad)},
        ExitCase{"ImageDamaged",
                 [](UpdateHarness& h, FirmwareFiles& f) {
                   auto image = SmallImage();
                   // image[3] is the fourth line, so the line number in the message counts from 1.
                   image[3] = HexLine(0x0010, Bytes(16), 0, 1);
                   h.ui.file = f.Packed(Joined(image));
                 },
                 {kBootLine, "Error Update-04 Firmware file is damaged at line 4."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::FileLoad)},
        ExitCase{"MaskAnswerNotReceived",
                 [](UpdateHarness& h, FirmwareFiles&) { h.BootLoader().RefuseMask(); },
                 {kBootLine, "Error Update-01 please check connect."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::MaskExchange)},
        ExitCase{"HeaderWithoutMarker",
                 [](UpdateHarness& h, FirmwareFiles& f) {
                   // Without '@' the header has no marker, and the update stops at FileHeader
                   // without adding a line of its own.
                   h.ui.file = f.Packed(Joined(SmallImage("#3301SIM K3")));
                 },
                 {kBootLine},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::FileHeader)},
        ExitCase{"HeaderBytesDifferFromModuleCode",
                 [](UpdateHarness& h, FirmwareFiles&) {
                   // The header's bytes 0x33 0x01 no longer match the module code 0x33 0x02, which
                   // gives error 1030.
                   h.BootLoader().SetModuleCode({0x33, 0x02});
                 },
                 {kBootLine, "Error 1030:Firmware is incorrect."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::ModuleCode)},
        ExitCase{"ModelDiffersFromServoName",
                 [](UpdateHarness& h, FirmwareFiles& f) {
                   // Model "SIM K4" against the servo's "SIM K3" gives error 1031.
                   h.ui.file = f.Packed(Joined(SmallImage("@3301SIM K4")));
                 },
                 {kBootLine, "Error 1031:Firmware is incorrect."},
                 true,
                 true,
                 ProcedureOutcome::FailedAt(Step::Model)},
        ExitCase{"UserAnsweredNo",
                 [](UpdateHarness& h, FirmwareFiles&) {
                   // No kind and no name leave nothing to compare, so the model question is asked,
                   // and confirm set to false answers No.
                   h.link.ServoKind = LinkState::Kind::None;
                   h.link.ServoName.clear();
                   h.ui.confirm = false;
                 },
                 {kBootLine, "Error 1032:Firmware upgrade is terminated."},
                 true,
                 true,
                 ProcedureOutcome::CancelledAt(Step::Confirmation)},
        ExitCase{"EraseAnswerNot55",
                 [](UpdateHarness& h, FirmwareFiles&) { h.BootLoader().AnswerWrongAt(0, 0x54); },
                 {kBootLine, "0%", "Error Update-02 Erase error.", kAborted},
                 true,
                 false,
                 ProcedureOutcome::FailedAt(Step::Erase)},
        ExitCase{"WriteAnswerNotTheChecksum",
                 [](UpdateHarness& h, FirmwareFiles&) { h.BootLoader().AnswerWrongAt(2, 0x3F); },
                 {kBootLine, "40%", "Error Update-02 Write error.", "-->0x3f at 3 line", kAborted},
                 true,
                 false,
                 ProcedureOutcome::FailedAt(Step::Write)},
        ExitCase{"Success", Nothing, {kBootLine, "80%", "Success Update!"}, true, true,
                 ProcedureOutcome::Success()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateLinkCheck, NotReadySendsNothing) {
  UpdateHarness h;
  // Without Ready() the link is not ready, so the update stops before anything is sent or the file
  // dialog opens.
  h.update.imgUPFClick();  // no adapter at all
  EXPECT_EQ(h.ui.memo, std::vector<std::string>{"Error :Please check connect of module!"});
  EXPECT_TRUE(h.adapter->Received().empty());
  EXPECT_EQ(h.ui.fileDialogs, 0);
}

TEST(UpdateRefusal, ADamagedImageNeverReachesTheServo) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  auto image = SmallImage();
  image[4] = HexLine(0x0020, Bytes(18));  // its data would be cut off
  h.ui.file = files.Packed(Joined(image));

  h.update.imgUPFClick();

  EXPECT_EQ(h.ui.memo.back(), "Error Update-04 Firmware file is damaged at line 5.");
  // Only the query and the exit reach the adapter: the damaged line is found before any erase or
  // write goes out, even though it is the image's last line.
  EXPECT_EQ(h.SentCommands(), (std::vector<int>{command::BootQuery, command::BootExit}));
  EXPECT_TRUE(h.BootLoader().Erases().empty());
  // The whole memory still holds the simulated loader's starting zeros.
  EXPECT_EQ(h.BootLoader().Flash(), SimBootLoader::Memory(SimBootLoader::kMemorySize, 0x00));
}

// The decrypted text lives in the temporary folder only while it is read.
TEST(UpdateRefusal, TheDecryptedTextIsNotLeftBehind) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.ui.file = files.Packed(Joined(SmallImage()));
  const std::filesystem::path temp = files.Folder() / "tmp";
  std::filesystem::create_directory(temp);
  // With temp held by ScopedTempFolder during the update, an empty temp afterwards means the
  // decrypted copy did not stay.
  ScopedTempFolder scoped(temp);
  h.update.imgUPFClick();
  EXPECT_EQ(h.ui.memo.back(), "Success Update!");
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST(UpdateWire, QueryExitAndRecordsAsTheBootLoaderExpects) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.ui.file = files.Packed(Joined(SmallImage()));
  h.update.imgUPFClick();

  const std::vector<Report> sent = h.adapter->Received();
  ASSERT_EQ(sent.size(), 6u);  // query, mask, erase, two writes, exit
  const Report& query = sent[0];
  EXPECT_EQ(std::vector<int>(query.begin(), query.begin() + 7),
            (std::vector<int>{4, 128, 4, 0x55, 0xAA, 0x5A, 0xA5}));
  // The only pause of the update's own comes between query and answer.
  EXPECT_EQ(h.pauses, std::vector<int>{FirmwareUpdate::kBootQueryPauseMs});
  const Report& mask = sent[1];
  EXPECT_EQ(mask[2], 22);
  // The mask is 22 bytes after the length 22 at index 2, with byte i equal to (i * 37) % 255: i =
  // 1 gives 37, and i = 7 gives 259 % 255 = 4.
  for (int i = 0; i < 22; ++i) EXPECT_EQ(mask[3 + i], (i * 37) % 255) << i;
  // The erase and both writes carry the same 22 at index 2.
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(sent[r][2], 22) << r;
  const Report& exit = sent[5];
  EXPECT_EQ(std::vector<int>(exit.begin(), exit.begin() + 6),
            (std::vector<int>{4, 131, 22, 0xA5, 0x5A, 0x55}));
  // The host's mask is the boot loader's: both erase and writes came through.
  EXPECT_EQ(h.update.RecordMask, h.BootLoader().Mask());
  // Erases take the servo a while: record answers get the long wait.
  std::vector<int> waits;
  for (const RecordedRead& read : h.adapter->Reads())
    if (read.waitMs > 0) waits.push_back(read.waitMs);  // not the drains before writes
  // In send order, the query and mask answers wait 1000 ms, the erase and the two writes 5000 ms,
  // and the exit 1000 ms.
  EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 5000, 5000, 5000, 1000}));
}

TEST(UpdateProgress, FourLinesShowZeroToSeventyFiveOnOneLine) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  // Header, erase, one data line and the end record make four lines.
  h.ui.file = files.Packed(Joined({"@3301SIM K3", "$0000", HexLine(0, Bytes(4)), ":00000001FF"}));
  h.update.imgUPFClick();
  // Each line shows i * 100 / 4 for i = 0 to 3 as it is passed. 100% never appears, so the memo is
  // left with 75% before the success line.
  EXPECT_EQ(h.ui.replacements, (std::vector<std::string>{"0%", "25%", "50%", "75%"}));
  // The percentages replace one memo line rather than adding new lines.
  EXPECT_EQ(h.ui.memo, (std::vector<std::string>{kBootLine, "75%", "Success Update!"}));
}

TEST(UpdateProgress, RepaintsOnlyWhenThePercentageChanges) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  std::vector<std::string> image = {"@3301SIM K3", "$0003"};
  // 2 + 298 = 300 lines, so i * 100 / 300 reaches every percentage from 0 to 99, three lines each.
  for (int i = 0; i < 298; ++i)
    image.push_back(HexLine(static_cast<std::uint16_t>(16 * i), Bytes(16)));
  h.ui.file = files.Packed(Joined(image));
  h.update.imgUPFClick();
  ASSERT_EQ(h.ui.memo.back(), "Success Update!");
  // 300 lines, 100 percentages: one repaint for the warning, one for each.
  EXPECT_EQ(h.ui.replacements.size(), 100u);
  EXPECT_EQ(h.ui.repaints, 101);
  // The window gets to handle its events after every line.
  EXPECT_EQ(h.ui.paints, 300);
}

TEST(UpdateProgress, AnImageWithoutRecordsStillEndsInSuccess) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.ui.file = files.Packed(Joined({"@3301SIM K3", ":00000001FF"}));
  h.update.imgUPFClick();
  // Two lines give 0 * 100 / 2 and 1 * 100 / 2, so the memo keeps 50%.
  EXPECT_EQ(h.ui.memo, (std::vector<std::string>{kBootLine, "50%", "Success Update!"}));
  // The header and the end record alone send no record.
  EXPECT_EQ(h.CountSent(command::UpdateRecord), 0);
}

TEST(UpdateSuccess, ResetsTheServoFlagsSoTheNextTickAnnouncesItAgain) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.link.PollBusy = false;
  h.ui.file = files.Packed(Joined(SmallImage()));
  h.update.imgUPFClick();
  // With both presence flags cleared, the next tmr1Timer tick treats the servo as newly attached.
  EXPECT_FALSE(h.link.ServoPresent);
  EXPECT_FALSE(h.link.ServoWasPresent);
  EXPECT_EQ(h.link.ServoKind, LinkState::Kind::None);
  // The name stays, and ModuleCode holds the header's two bytes 0x33 0x01; only the kind goes back
  // to None.
  EXPECT_EQ(h.link.ServoName, "SIM K3");
  EXPECT_EQ(h.update.ModuleCode, (std::array<std::uint8_t, 2>{0x33, 0x01}));
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.memo.back(), "Servo plug-in!");
}

// An adapter whose product string holds "1.2" has its mode switched to 0
// and the Read command run before the boot query, when no kind is known.
class SwitchedAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    h.adapter->SetProduct("Servo Programmer V1.2");
    h.adapter->PlugServo(SimServo(3));
    h.bus.Plug(*h.adapter);  // attached, not polled: no kind known
    h.Settle();
    h.ui.file = files.Packed(Joined(SmallImage()));
  }
  std::vector<int> ModeReports() const {
    std::vector<int> modes;
    // Index 1 holds the command code, and for a mode write index 2 holds the mode value.
    for (const Report& r : h.adapter->Received())
      if (r[1] == command::AdapterModeWrite) modes.push_back(r[2]);
    return modes;
  }
  UpdateHarness h;
  FirmwareFiles files;
};

TEST_F(SwitchedAdapter, ModeZeroAndReadFirstThenModeOneAfterSuccess) {
  h.update.imgUPFClick();
  const std::vector<int> sent = h.SentCommands();
  ASSERT_GE(sent.size(), 5u);
  // Mode 0 goes first, then Identify and two ReadParameters, then the boot query; the memo's first
  // line comes from that read.
  EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 5),
            (std::vector<int>{command::AdapterModeWrite, command::Identify, command::ReadParameters,
                              command::ReadParameters, command::BootQuery}));
  EXPECT_EQ(std::vector<int>(sent.end() - 2, sent.end()),
            (std::vector<int>{command::AdapterModeWrite, command::BootExit}));
  // Mode 0 is sent before the update and mode 1 once it has succeeded.
  EXPECT_EQ(ModeReports(), (std::vector<int>{0, 1}));
  EXPECT_EQ(h.ui.memo, (std::vector<std::string>{"Success read parameter!", kBootLine, "80%",
                                                 "Success Update!"}));
}

TEST_F(SwitchedAdapter, BareModeReportKeepsTheBufferTail) {
  // Filling the shared command buffer with 0xEE shows that the mode write sets only its leading
  // bytes and sends the tail as it was left.
  h.io.CommandReport.fill(0xEE);
  h.update.imgUPFClick();
  const Report first = h.adapter->Received().front();
  EXPECT_EQ(first[0], 4);
  EXPECT_EQ(first[2], 0);
  EXPECT_EQ(first[3], 0xEE);
  EXPECT_EQ(first[63], 0xEE);
}

TEST_F(SwitchedAdapter, AFailedUpdateLeavesTheAdapterSwitched) {
  h.BootLoader().SetModuleCode({0x10, 0x01});
  h.update.imgUPFClick();
  EXPECT_EQ(h.ui.memo.back(), "Error 1030:Firmware is incorrect.");
  // On failure the adapter is not switched back: only the mode 0 report went out.
  EXPECT_EQ(ModeReports(), std::vector<int>{0});
}

TEST_F(SwitchedAdapter, NotSwitchedWhenTheKindIsKnown) {
  // A known kind skips both the mode switch and the read, so the boot query goes first.
  h.link.ServoKind = LinkState::Kind::Kind3;
  h.link.ServoName = "SIM K3";
  h.update.imgUPFClick();
  EXPECT_TRUE(ModeReports().empty());
  EXPECT_EQ(h.SentCommands().front(), command::BootQuery);
}

struct NameCase {
  const char* name;
  LinkState::Kind kind;
  std::string servoName;
  std::string model;  // positions 6 to 13 of the header
  bool asks;
  std::string outcome;
};

class ModelCheckTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ModelCheckTest, ComparesWithoutSpacesAndCaseOrAsks) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.link.ServoKind = GetParam().kind;
  h.link.ServoName = GetParam().servoName;
  h.ui.confirm = true;
  // The model follows the header bytes "3301", so it fills positions 6 to 13.
  h.ui.file = files.Packed(Joined(SmallImage("@3301" + GetParam().model)));
  h.update.imgUPFClick();
  EXPECT_EQ(h.ui.questions.size(), GetParam().asks ? 1u : 0u);
  EXPECT_EQ(h.ui.memo.back(), GetParam().outcome);
}

const std::string k1031 = "Error 1031:Firmware is incorrect.";
// The servo name is compared with the model after spaces are removed, ignoring case. With no kind,
// a name under two characters once spaces are gone makes the window ask instead, so " AB " is
// compared while " A " asks. A known kind compares even an empty name.
INSTANTIATE_TEST_SUITE_P(
    Names, ModelCheckTest,
    ::testing::Values(
        NameCase{"SpacesAndCaseIgnored", LinkState::Kind::Kind3, "sim k3", "SIM K3", false,
                 "Success Update!"},
        NameCase{"SpacesInsideTheModel", LinkState::Kind::Kind3, "SIMK3", "S I M K3", false,
                 "Success Update!"},
        NameCase{"DifferentName", LinkState::Kind::Kind3, "SIM K4", "SIM K3", false, k1031},
        NameCase{"KnownKindEmptyNameDiffers", LinkState::Kind::Kind4, "", "SIM K3", false, k1031},
        NameCase{"NoKindTwoCharactersCompared", LinkState::Kind::None, " AB ", "SIM K3", false,
                 k1031},
        NameCase{"NoKindOneCharacterAsks", LinkState::Kind::None, " A ", "SIM K3", true,
                 "Success Update!"},
        NameCase{"NoKindNoNameAsks", LinkState::Kind::None, "", "SIM K3", true, "Success Update!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelQuestion, NamesTheFirmwaresModel) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.link.ServoKind = LinkState::Kind::None;
  h.link.ServoName = "";
  h.ui.confirm = true;
  // The question shows the model with its spaces removed, "AB12CD".
  h.ui.file = files.Packed(Joined(SmallImage("@3301AB 12 CD")));
  h.update.imgUPFClick();
  ASSERT_EQ(h.ui.questions.size(), 1u);
  EXPECT_EQ(h.ui.questions[0],
            "Unable to determine the current module model.The firmware you currently select is "
            "suitable for module [ AB12CD ].If you select an inappropriate firmware to update "
            "to the current module, it may cause damage.Please select YES to update, else please "
            "choose No.");
  EXPECT_EQ(h.ui.memo.back(), "Success Update!");
}

// 4 KiB of data behind erase lines, with lines the servo never sees.
TEST(FullUpdate, FlashHoldsTheImagesDataByteForByte) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  // "$0001" and "$0203" erase pages 0 to 3, which the flash checks below place at 0x0000 to
  // 0x0FFF, 1 KiB each.
  std::vector<std::string> image = {"@3301SIM K3", "$0001", "$0203", ":020000040000FA"};
  std::vector<std::uint8_t> expected(4096);
  // Adding i >> 8 makes bytes 256 apart differ, since 7 * 256 is a multiple of 256; for example, i
  // = 300 gives 2100 + 1 = 2101, stored as 53.
  for (int i = 0; i < 4096; ++i) expected[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  // 0x0000 to 0x07FF in lines of 16, 0x0800 to 0x0BFF in lines of 3 and 13.
  for (int a = 0; a < 0x800; a += 16)
    image.push_back(
        HexLine(static_cast<std::uint16_t>(a), {expected.begin() + a, expected.begin() + a + 16}));
  for (int a = 0x800; a < 0xC00; a += 16) {
    image.push_back(
        HexLine(static_cast<std::uint16_t>(a), {expected.begin() + a, expected.begin() + a + 3}));
    image.push_back(HexLine(static_cast<std::uint16_t>(a + 3),
                            {expected.begin() + a + 3, expected.begin() + a + 16}));
  }
  image.push_back(":00000001FF");
  h.ui.file = files.Packed(Joined(image));

  h.update.imgUPFClick();

  ASSERT_EQ(h.ui.memo.back(), "Success Update!");
  const SimBootLoader::Memory& flash = h.BootLoader().Flash();
  // The first 0xC00 bytes hold exactly the data of every line.
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 0xC00, flash.begin()));
  // Erased but not written: page 3 holds 0xFF; beyond the erases the old
  // program is untouched.
  EXPECT_TRUE(
      std::all_of(flash.begin() + 0xC00, flash.begin() + 0x1000, [](auto b) { return b == 0xFF; }));
  EXPECT_TRUE(std::all_of(flash.begin() + 0x1000, flash.end(), [](auto b) { return b == 0x00; }));
  // One BootExit was sent, after which the loader no longer serves.
  EXPECT_EQ(h.BootLoader().BootExits(), 1);
  EXPECT_FALSE(h.BootLoader().Serving());
}

// "$" after the checksum is the odd last character the data line ignores;
// its positions 2 to 5 (count 1, address high byte 4) erase pages 1 to 4.
TEST(FullUpdate, ALineThatIsBothErasesFirstThenWrites) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.ui.file = files.Packed(Joined({"@3301SIM K3", ":0104000042B9$"}));
  h.update.imgUPFClick();
  ASSERT_EQ(h.ui.memo.back(), "Success Update!");
  // Two records go out: the erase first, then the write of 0x42 at 0x0400.
  EXPECT_EQ(h.CountSent(command::UpdateRecord), 2);
  // Positions 2-3 "01" and 4-5 "04" give the page pair {1, 4}.
  EXPECT_EQ(h.BootLoader().Erases(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{1, 4}}));
  // Written after the erase: over the old program it would have read 0x00.
  EXPECT_EQ(h.BootLoader().Flash()[0x400], 0x42);
}

TEST(Unplug, MidUpdateEndsOnTheAbortPathThenTheAdapterIsGone) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.ui.file = files.Packed(Joined(SmallImage()));
  // Record 1 is the first data write after the erase; the memo below shows the unplug landing
  // there.
  h.BootLoader().UnplugAt(1, [&h] { h.bus.Unplug(*h.adapter); });

  h.update.imgUPFClick();

  // The unplug shows as the failed write of line 2; only after the update
  // has ended does the held notification arrive.
  EXPECT_EQ(h.ui.memo,
            (std::vector<std::string>{kBootLine, "20%", "Error Update-02 Write error.",
                                      "-->0x00 at 2 line", kAborted, "Adapter remove!"}));
  // The held removal leaves the adapter not ready and the poll stopped.
  EXPECT_FALSE(h.link.AdapterReady);
  EXPECT_FALSE(h.ui.timer);
}

// Whatever is plugged in while the update's dialogs are open, the poll stays
// stopped until the update has ended: its ticks would talk to a servo that
// is in its boot loader.
struct AttachDuringCase {
  const char* name;
  bool askModel;  // the servo's model is unknown: the question is shown
  // Runs once, inside the update's last dialog, with the second simulated adapter at hand.
  std::function<void(UpdateHarness&, SimAdapter& second)> whileOpen;
  std::vector<std::string> memoAtEnd;  // once the held notifications are in
  bool timerAtEnd;
  ProcedureOutcome outcome;
};

class AttachDuringUpdateTest : public ::testing::TestWithParam<AttachDuringCase> {};

TEST_P(AttachDuringUpdateTest, ThePollStaysStoppedAndTheAttachComesAfterTheUpdate) {
  const AttachDuringCase& c = GetParam();
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  // A second adapter on the bus, not plugged in until a row's whileOpen does so.
  SimAdapter& second = h.bus.AddAdapter("Second Adapter");
  h.ui.file = files.Packed(Joined(SmallImage(c.askModel ? "@3301AB 12" : "@3301SIM K3")));
  if (c.askModel) {
    h.link.ServoKind = LinkState::Kind::None;
    h.link.ServoName.clear();
    h.ui.confirm = true;
  }
  bool done = false;
  h.ui.whileDialogOpen = [&] {
    // Only in the last dialog: the question comes after the file dialog.
    if (done || (c.askModel && h.ui.questions.empty())) return;
    done = true;
    c.whileOpen(h, second);
  };

  const ProcedureOutcome outcome = h.update.imgUPFClick();

  EXPECT_TRUE(done);
  // Every timer state recorded after each dialog and at each paint must show the poll stopped.
  for (const bool running : h.ui.timerAfterDialog) EXPECT_FALSE(running);
  for (const bool running : h.ui.timerAtPaint) EXPECT_FALSE(running);
  EXPECT_EQ(StepName(outcome.step), std::string(StepName(c.outcome.step)));
  EXPECT_EQ(OutcomeName(outcome.outcome), std::string(OutcomeName(c.outcome.outcome)));
  EXPECT_EQ(h.ui.memo, c.memoAtEnd);
  EXPECT_EQ(h.ui.timer, c.timerAtEnd);
}

// What a fresh attach of the first adapter adds to the memo.
const std::vector<std::string> kAnnouncedAgain = {"Info:USB Servo Programmer", "Adapter plug-in!"};
// With the second adapter present, the attach also says which one is used.
const std::vector<std::string> kAnnouncedBesideAnother = {
    "Info:USB Servo Programmer", "Adapter plug-in!",
    "2 adapters present; using sim:adapter-1. Close it in other programs or use servoctl gang "
    "for the rest."};

INSTANTIATE_TEST_SUITE_P(
    Attaches, AttachDuringUpdateTest,
    ::testing::Values(
        // The held adapter is checked again and announced again, after the
        // update, which ended in success.
        AttachDuringCase{"SecondAdapterDuringTheFileDialog", false,
                         [](UpdateHarness& h, SimAdapter& second) { h.bus.Plug(second); },
                         kAnnouncedBesideAnother, true, ProcedureOutcome::Success()},
        AttachDuringCase{"SecondAdapterDuringTheModelQuestion", true,
                         [](UpdateHarness& h, SimAdapter& second) { h.bus.Plug(second); },
                         kAnnouncedBesideAnother, true, ProcedureOutcome::Success()},
        // The same adapter out and in: the update meets a dead device and
        // ends; then the removal, and the adapter is taken at the next look.
        AttachDuringCase{"SameAdapterReplugged", false,
                         [](UpdateHarness& h, SimAdapter&) {
                           h.bus.Unplug(*h.adapter);
                           h.bus.Plug(*h.adapter);
                         },
                         {kBootLine, "Error Update-01 please check connect.", "Adapter remove!"},
                         false, ProcedureOutcome::FailedAt(Step::MaskExchange)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttachDuringUpdate, AReplugDuringTheUpdateIsTakenAgainAtTheNextLook) {
  UpdateHarness h;
  FirmwareFiles files;
  h.Ready();
  h.ui.file = files.Packed(Joined(SmallImage()));
  h.ui.whileDialogOpen = [&h] {
    h.bus.Unplug(*h.adapter);
    h.bus.Plug(*h.adapter);
  };
  h.update.imgUPFClick();
  // Rescan takes the next look at once: it finds the replugged adapter, announces it and restarts
  // the poll.
  h.jv1.Rescan();
  EXPECT_EQ(h.ui.memo, kAnnouncedAgain);
  EXPECT_TRUE(h.link.AdapterReady);
  EXPECT_TRUE(h.ui.timer);
}

}  // namespace
