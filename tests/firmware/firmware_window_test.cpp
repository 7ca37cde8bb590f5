// The confirmation dialog and the update as the window runs it: the memo,
// the open dialog on its firmware filter, the question, the poll timer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/file_dialog.h"
#include "app/form2.h"
#include "app/main_window.h"
#include "app/picture_label.h"
#include "hex_lines.h"
#include "link/command_codes.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"
#include "update_harness.h"

// Readable failures for memo comparisons.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Checks the dialog as built and before any showing: hidden, frameless, Confirmed at 0, the
// picture covering the whole 442×196 client area under the white 13-pixel wrapped label, and
// neither button set as the default.
TEST(Form2Layout, BorderlessWithItsLabelAndTwoButtons) {
  TForm2 form;
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.size(), QSize(442, 196));
  EXPECT_EQ(form.Confirmed, 0);
  EXPECT_EQ(form.img1->geometry(), QRect(0, 0, 442, 196));
  EXPECT_FALSE(form.img1->pixmap().isNull());
  EXPECT_EQ(form.ilbl1->geometry(), QRect(16, 48, 417, 64));
  EXPECT_TRUE(form.ilbl1->wordWrap());
  EXPECT_EQ(form.ilbl1->font().pixelSize(), 13);
  EXPECT_EQ(form.ilbl1->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(form.btn1->text(), "Yes");
  EXPECT_EQ(form.btn1->geometry(), QRect(56, 138, 113, 33));
  EXPECT_EQ(form.btn2->text(), "No");
  EXPECT_EQ(form.btn2->geometry(), QRect(264, 138, 113, 33));
  EXPECT_TRUE(form.btn1->font().bold());
  EXPECT_FALSE(form.btn1->isDefault() || form.btn2->isDefault());
}

// One row per button: name becomes the test's suffix, and before is a Confirmed value opposite to
// the expected one, so the test proves the click overwrites it rather than leaving it.
struct ButtonCase {
  const char* name;
  bool yes;
  int before;
  int confirmed;
};

class Form2Buttons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(Form2Buttons, SetConfirmedAndCloseTheModalShowing) {
  TForm2 form;
  form.Confirmed = GetParam().before;
  QPushButton* button = GetParam().yes ? form.btn1 : form.btn2;
  // ShowModal does not return until the dialog closes, so the click is posted with a zero-delay
  // timer and runs from inside the modal event loop.
  QTimer::singleShot(0, button, [button] { button->click(); });
  form.ShowModal();
  EXPECT_EQ(form.Confirmed, GetParam().confirmed);
  EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, Form2Buttons,
                         ::testing::Values(ButtonCase{"Yes", true, 0, 1},
                                           ButtonCase{"No", false, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The press is at (200,20) in the picture with the middle button, and the move carries the button
// in buttons() only. A shift of (-50,40) from (400,300) should land the dialog at (350,340).
TEST(Form2Drag, PressingThePictureWithAnyButtonMovesTheDialog) {
  TForm2 form;
  form.show();
  form.move(400, 300);
  const QPointF local(200, 20);
  const QPointF at = QPointF(form.img1->mapToGlobal(local.toPoint()));
  QMouseEvent press(QEvent::MouseButtonPress, local, at, Qt::MiddleButton, Qt::MiddleButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(form.img1, &press);
  QMouseEvent drag(QEvent::MouseMove, local, at + QPointF(-50, 40), Qt::NoButton, Qt::MiddleButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(form.img1, &drag);
  QMouseEvent release(QEvent::MouseButtonRelease, local, at + QPointF(-50, 40), Qt::MiddleButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.img1, &release);
  EXPECT_EQ(form.pos(), QPoint(350, 340));
}

// The open dialog, answered for the user.
class ScriptedOpen : public FileDialog {
 public:
  using FileDialog::FileDialog;
  // Stores FilterIndex as it stood when the dialog opened, then runs whileOpen to stand in for
  // events handled while the dialog is up. It then sets FileName. An empty answer acts as a cancel
  // and returns false.
  bool Execute(QWidget*) override {
    filterIndex = FilterIndex;
    if (whileOpen) whileOpen();
    FileName = answer;
    return !answer.isEmpty();
  }
  QString answer;
  int filterIndex = 0;
  // What happens while the dialog's own event loop runs.
  std::function<void()> whileOpen;
};

// The question, answered for the user; records where it was shown.
class ScriptedForm2 : public TForm2 {
 public:
  using TForm2::TForm2;
  // Runs no event loop. It records the position, label text and Confirmed as they would be shown,
  // then applies answer at once, so the caller continues in the same call.
  void ShowModal() override {
    shownAt = pos();
    text = ilbl1->text();
    confirmedWhenShown = Confirmed;
    if (answer) answer(*this);
  }
  std::function<void(TForm2&)> answer;
  QPoint shownAt;
  QString text;
  int confirmedWhenShown = -1;
};

// The fixture builds a bus with one adapter carrying servo 3. The window is shown and events are
// processed before the adapter is plugged, so the plug reaches it as a queued change. After the
// poll handler has run once, the file dialog and the question are replaced by scripted ones.
class UpdateWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter = &bus.AddAdapter();
    adapter->PlugServo(SimServo(3));
    TForm1::Devices devices;
    devices.backend = &backend;
    // Bus changes reach the window through its event loop, as the
    // platform's notifications do.
    devices.sources.push_back(std::make_unique<SimChangeSource>(
        bus, [](std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }));
    form = std::make_unique<TForm1>(std::move(devices));
    form->show();
    QCoreApplication::processEvents();
    bus.Plug(*adapter);
    QCoreApplication::processEvents();
    form->tmr1Timer();
    auto dialog = std::make_unique<ScriptedOpen>(FileDialog::Mode::Open, form->dlgOpen1->Filter);
    open = dialog.get();
    form->dlgOpen1 = std::move(dialog);
    // Form2 is a raw pointer here: the old dialog is deleted before the scripted one, parented to
    // the window, takes its place.
    delete form->Form2;
    question = new ScriptedForm2(form.get());
    form->Form2 = question;
  }
  QStringList Memo() const { return form->cxm1->toPlainText().split('\n'); }
  // Joins the image lines, writes them out through files, and makes the resulting path the open
  // dialog's answer.
  void Pick(const std::vector<std::string>& image) {
    open->answer = QString::fromStdString(files.Packed(Joined(image)));
  }

  SimBus bus;
  SimBackend backend{bus};
  SimAdapter* adapter = nullptr;
  std::unique_ptr<TForm1> form;
  ScriptedOpen* open = nullptr;
  ScriptedForm2* question = nullptr;
  FirmwareFiles files;
};

// The smallest image: header, $0000, one 16-byte record from address 0, and the end record.
// Bytes(16) writes 0..15, so flash byte 15 must read 15. The memo ends with the boot version, a
// progress line and success, and the poll timer is running again.
TEST_F(UpdateWindow, UpfRunsTheUpdateFromTheFirmwareFilter) {
  Pick({"@3301SIM K3", "$0000", HexLine(0, Bytes(16)), ":00000001FF"});
  form->vgcrnrbtnCornerButton5->click();
  EXPECT_EQ(open->filterIndex, 2);
  const QStringList memo = Memo();
  ASSERT_GE(memo.size(), 3);
  EXPECT_EQ(memo.mid(memo.size() - 3),
            (QStringList{"Boot Version:V130", "75%", "Success Update!"}));
  EXPECT_FALSE(memo.contains("Update....Don't Remove device!"));
  EXPECT_TRUE(form->tmr1->isActive());
  EXPECT_EQ(adapter->Servo().BootLoader().Flash()[15], 15);
}

TEST_F(UpdateWindow, TheWindowHandlesItsEventsWhileRecordsGoOut) {
  std::vector<std::string> image = {"@3301SIM K3", "$0003"};
  for (int i = 0; i < 200; ++i)
    image.push_back(HexLine(static_cast<std::uint16_t>(16 * i), Bytes(16)));
  Pick(image);
  QString memoWhenTimerRan;
  // Queued before the click, so it can only run if imgUPFClick processes events while the 200
  // records go out. It then sees a progress line as the memo's last text.
  QTimer::singleShot(0, form.get(), [&] { memoWhenTimerRan = form->cxm1->toPlainText(); });
  form->imgUPFClick();
  // The timer fired in the middle of the update, not after it.
  EXPECT_TRUE(memoWhenTimerRan.endsWith("%")) << memoWhenTimerRan.toStdString();
  EXPECT_TRUE(Memo().endsWith("Success Update!"));
}

TEST_F(UpdateWindow, AnUnplugDuringTheRecordsIsHandledAfterTheUpdate) {
  Pick({"@3301SIM K3", "$0000", HexLine(0, Bytes(16)), HexLine(16, Bytes(16)), ":00000001FF"});
  // The bootloader unplugs the adapter partway through the records. The change source posts the
  // notification, so it waits for the event loop.
  adapter->Servo().BootLoader().UnplugAt(2, [this] { bus.Unplug(*adapter); });
  form->imgUPFClick();
  // Only here does the unplug notification arrive, so "Adapter remove!" follows the update's own
  // error lines.
  QCoreApplication::processEvents();  // back in the event loop
  const QStringList memo = Memo();
  ASSERT_GE(memo.size(), 5);
  EXPECT_EQ(memo.mid(memo.size() - 4),
            (QStringList{"Error Update-02 Write error.", "-->0x00 at 3 line",
                         "Error Update,please check connect.", "Adapter remove!"}));
  EXPECT_FALSE(form->link.AdapterDevice);
  EXPECT_FALSE(form->tmr1->isActive());
}

TEST_F(UpdateWindow, TheQuestionIsPlacedFromTheWindowsCornerAndStartsAtNo) {
  // With no known servo kind or name, the window has to ask before updating an image whose header
  // names a different servo.
  form->link.ServoKind = LinkState::Kind::None;
  form->link.ServoName.clear();
  Pick({"@3301AB 12 CD", ":00000001FF"});
  form->move(260, 140);
  question->Confirmed = 1;  // the last showing said Yes
  question->answer = [](TForm2& f) { f.btn1Click(); };
  form->imgUPFClick();
  // Moving the window to (260,140) puts the question at an offset of (170,200), giving (430,340).
  // Confirmed was reset from 1 to 0 before showing, and the header's "AB 12 CD" is shown without
  // spaces.
  EXPECT_EQ(question->shownAt, QPoint(430, 340));
  EXPECT_EQ(question->confirmedWhenShown, 0);
  EXPECT_TRUE(question->text.contains("[ AB12CD ]"));
  EXPECT_EQ(Memo().last(), "Success Update!");
}

TEST_F(UpdateWindow, ClosingTheQuestionOtherwiseMeansNo) {
  form->link.ServoKind = LinkState::Kind::None;
  form->link.ServoName.clear();
  Pick({"@3301AB 12 CD", ":00000001FF"});
  question->Confirmed = 1;
  // Closing sets no button result, so the reset 0 stands and the update is refused.
  question->answer = [](TForm2& f) { f.close(); };
  form->imgUPFClick();
  EXPECT_EQ(Memo().last(), "Error 1032:Firmware upgrade is terminated.");
}

TEST_F(UpdateWindow, AnAdapterPluggedDuringTheFileDialogStartsNoPollUntilTheUpdateEnds) {
  std::vector<std::string> image = {"@3301SIM K3", "$0003"};
  for (int i = 0; i < 50; ++i)
    image.push_back(HexLine(static_cast<std::uint16_t>(16 * i), Bytes(16)));
  Pick(image);
  // A poll that was running would tick at every paint between records.
  form->tmr1->setInterval(0);
  SimAdapter& second = bus.AddAdapter("Second Adapter");
  bool pollAfterDialog = true;
  // Plugs a second adapter while the file dialog is open and records whether that notification
  // started the poll timer.
  open->whileOpen = [&] {
    bus.Plug(second);
    QCoreApplication::processEvents();
    pollAfterDialog = form->tmr1->isActive();
  };
  // Clears the log so Received holds only this update's reports.
  adapter->ClearLog();

  form->imgUPFClick();

  EXPECT_FALSE(pollAfterDialog);
  const std::vector<Report> sent = adapter->Received();
  int identifies = 0;
  bool inUpdate = false;
  // r[1] is the command byte. Identify reports are counted only between BootQuery and BootExit.
  for (const Report& r : sent) {
    if (r[1] == command::BootQuery) inUpdate = true;
    if (r[1] == command::BootExit) inUpdate = false;
    if (inUpdate && r[1] == command::Identify) ++identifies;
  }
  EXPECT_EQ(identifies, 0);
  // The held adapter, checked again, and named beside the second one.
  EXPECT_EQ(Memo().last(),
            "2 adapters present; using sim:adapter-1. Close it in other programs or use "
            "servoctl gang for the rest.");
  EXPECT_EQ(Memo()[Memo().size() - 2], "Adapter plug-in!");
  EXPECT_TRUE(form->tmr1->isActive());
}

}  // namespace
