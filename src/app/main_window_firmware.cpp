// The window's side of the firmware update: it creates the confirmation
// dialog and the procedure, and gives the procedure its memo, file dialog,
// question and timer. The work itself lives in src/firmware.
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "app/file_dialog.h"
#include "app/form2.h"
#include "app/main_window.h"

namespace {
// The firmware entry of the open dialog's filter list.
constexpr int kFirmwareFilter = 2;
// Where the question appears, from the main window's top-left corner.
constexpr QPoint kForm2Offset(170, 200);
}  // namespace

void TForm1::CreateFirmwareUpdate() {
  Form2 = new TForm2(this);
  FirmwareUpdate::Hooks hooks;
  hooks.readCommand = [this] { imgReadClick(); };
  hooks.deviceWatcher = &servo->jv1;
  firmwareUpdate = std::make_unique<FirmwareUpdate>(link, servo->io, xs1, *this, std::move(hooks));
}

void TForm1::imgUPFClick() { firmwareUpdate->imgUPFClick(); }

void TForm1::ReplaceLastLine(const std::string& line) {
  QTextCursor cursor(cxm1->document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(QString::fromStdString(line));
}

void TForm1::RepaintLog() { cxm1->repaint(); }

// Input stays blocked; paint, timers and the device watcher's (held)
// notifications go on, so the system never takes the window for hung.
void TForm1::LetWindowPaint() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TForm1::ChooseFirmwareFile(std::string& path) {
  dlgOpen1->FilterIndex = kFirmwareFilter;
  if (!dlgOpen1->Execute(this)) return false;
  // UTF-8 on every platform, as the cipher takes its paths.
  path = dlgOpen1->FileName.toStdString();
  return true;
}

bool TForm1::ConfirmModel(const std::string& question) {
  Form2->Confirmed = 0;
  Form2->ilbl1->setText(QString::fromStdString(question));
  Form2->move(pos() + kForm2Offset);
  Form2->ShowModal();
  return Form2->Confirmed != 0;
}
