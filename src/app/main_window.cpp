/*
 * Builds the frameless main window and wires it up. The constructor builds the pages, applies the
 * style sheet, creates the poll timer and the file dialogs, and connects the buttons and picture
 * callbacks. It then creates the link and the firmware update and last runs FormCreate, which sets
 * the fonts, the position and the starting log. Building comes first because every later step uses
 * the controls it creates.
 */
#include "app/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include "app/file_dialog.h"
#include "app/picture_label.h"
#include "app/ui_style.h"
#include "app/web_pages.h"
#include "app/window_style.h"
#include "build_settings.h"
#include "params/editor/level_spin_box.h"

// Empty Devices means a null backend, which the header maps to the hidapi one, and no change
// sources.
TForm1::TForm1(QWidget* parent) : TForm1(Devices{}, parent) {}

TForm1::TForm1(Devices devices, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Program Software"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(748, 635);
  setFont(UiFont(11, false));
  QPalette ground = palette();
  ground.setColor(QPalette::Window, QColor(0x64, 0x64, 0x64));  // the system's window-frame grey
  setPalette(ground);
  setAutoFillBackground(true);

  BuildMainPage();
  BuildCommandColumn();
  BuildKind3Page();
  BuildKind4Page();
  setStyleSheet(MainWindowStyleSheet());

  tmr1 = new QTimer(this);
  tmr1->setObjectName(QStringLiteral("tmr1"));
  // The poll interval is 300 ms; the timer is created here but not started.
  tmr1->setInterval(300);

  // Open lists config files first, then firmware files. imgOpenClick resets FilterIndex to 1 each
  // time, so the config filter comes up first.
  dlgOpen1 = std::make_unique<FileDialog>(
      FileDialog::Mode::Open,
      QStringLiteral("Servo config file(*.svo)|*.svo|Servo firewire file(*.sfw)|*.sfw"));
  dlgSave1 = std::make_unique<FileDialog>(FileDialog::Mode::Save,
                                          QStringLiteral("Servo config file(*.svo)|*.svo"));

  // Handlers are connected only after the Build calls, because each connect needs its control to
  // exist.
  ConnectKind3Handlers(this);
  ConnectKind4Handlers(this);
  connect(tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });
  connect(vgcrnrbtnCornerButton1, &QPushButton::clicked, this, [this] { imgReadClick(); });
  connect(vgcrnrbtnCornerButton2, &QPushButton::clicked, this, [this] { img5Click(); });
  connect(vgcrnrbtnCornerButton3, &QPushButton::clicked, this, [this] { imgOpenClick(); });
  connect(vgcrnrbtnCornerButton4, &QPushButton::clicked, this, [this] { imgSaveClick(); });
  connect(vgcrnrbtnCornerButton5, &QPushButton::clicked, this, [this] { imgUPFClick(); });
  connect(vgcrnrbtnCornerButton9, &QPushButton::clicked, this,
          [this] { vgcrnrbtnCornerButton9Click(); });
  connect(vgcrnrbtnCornerButton6, &QPushButton::clicked, this, [this] { imgExitClick(); });

  // The header and footer pictures both start a window move through the same handler and share one
  // drag state.
  img1->onMouseDown = [this](QMouseEvent* event) { img1MouseDown(event); };
  img2->onMouseDown = [this](QMouseEvent* event) { img1MouseDown(event); };
  for (PictureLabel* picture : {img1, img2}) {
    picture->onMouseMove = [this](QMouseEvent* event) {
      if (manualDrag_) move((event->globalPosition().toPoint() - dragOffset_));
    };
    picture->onMouseUp = [this](QMouseEvent*) { manualDrag_ = false; };
  }
  Image1->onClick = [this] { Image1Click(); };
  img7->onClick = [this] { img7Click(); };
  img8->onClick = [this] { img8Click(); };

  CreateLink(std::move(devices));
  CreateFirmwareUpdate();
  SetToolTips();
  // SetUpKeyboardAccess names controls from every page, so it can only run once all pages are
  // built.
  SetUpKeyboardAccess();
  FormCreate();
}

void TForm1::FormCreate() {
  // The dark panel behind the editor; the memo's colour is in the style sheet.
  QPalette panel = rzpnl1->palette();
  panel.setColor(QPalette::Window, FromTColor(0x151823));
  rzpnl1->setPalette(panel);

  // Runs each slider's change handler once with the build-time positions.
  rztrPPMChange();
  rztrAngleChange();
  rztrPWMChange();
  rztrDampingChange();
  rztrSensiChange();
  rztrNeutralChange();

  const QFont captionFont = UiFont(13, true);  // the font of the hidden caption cxlbl1
  lbl2->setFont(captionFont);
  QPalette angleLabel = lbl2->palette();
  angleLabel.setColor(QPalette::Window, FromTColor(0x565047));  // stays transparent
  lbl2->setPalette(angleLabel);
  for (QWidget* control : std::initializer_list<QWidget*>{lbl6, lbl3, lbl4, lbl5, ckOLpro, lbl8,
                                                          lbl9, lbl10, lbl7})
    control->setFont(captionFont);
  for (QWidget* control : std::initializer_list<QWidget*>{ckSoftStart, ckInv, ckNB, ckSSR})
    control->setFont(captionFont);
  for (LevelSpinBox* edit : {edtL1Time, edtL2Time, edtL3Time, edtL1PWM, edtL2PWM, edtL3PWM})
    edit->setFont(captionFont);
  cbbLostPPM->setFont(UiFont(12, true));
  cxgrpbx2->setFont(captionFont);
  // The Manufacture and Firmware labels take the 12-point bold font of the servo name, not the
  // plain one BuildKind3Page gave them.
  cxlblManuf->setFont(cxlblServoName->font());
  cxlblFirm->setFont(cxlblServoName->font());

  move(200, 200);
  // The window starts as disconnected, with an empty log whose first line is the version text.
  ShowConnection(false);
  cxm1->clear();
  SetBareIdentityLabels();
  AppendLog(QStringLiteral("V0.48"));
}

// Resets the identity labels of both pages to their bare prefixes, with no name, date or firmware
// after them.
void TForm1::SetBareIdentityLabels() {
  cxlblServoName->setText(QStringLiteral("Servo Name: "));
  cxlbl5->setText(QStringLiteral("Servo Name: "));
  cxlblManuf->setText(QStringLiteral("Manufacture: "));
  cxlbl6->setText(QStringLiteral("Manufacture: "));
  cxlblFirm->setText(QStringLiteral("Firmware: "));
  cxlbl7->setText(QStringLiteral("Firmware: "));
}

void TForm1::ShowConnection(bool connected) {
  QLabel* shown = connected ? imgConn : imgNoConn;
  QLabel* hidden = connected ? imgNoConn : imgConn;
  hidden->setVisible(false);
  shown->setVisible(true);
  // Both icons are moved to x 16 and keep their own y, so whichever one is shown takes the same
  // place.
  shown->move(16, shown->y());
}

void TForm1::AppendLog(const QString& line) { cxm1->appendPlainText(line); }

// The window has no caption bar: a press on the header or footer picture
// moves it. Where the platform will not move it for us, follow the mouse.
void TForm1::img1MouseDown(QMouseEvent* event) {
  QWindow* handle = windowHandle();
  // startSystemMove fails where the platform cannot move the window itself. The press offset is
  // then kept, and the pictures' move callbacks follow the mouse until the button is released.
  if (handle && handle->startSystemMove()) return;
  manualDrag_ = true;
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TForm1::imgExitClick() { close(); }

// Each click area opens its own address from build_settings.
void TForm1::Image1Click() { OpenWebPage(build_settings::kWebSiteUrl); }
void TForm1::img7Click() { OpenWebPage(build_settings::kWebSiteUrl2); }
void TForm1::img8Click() { OpenWebPage(build_settings::kSocialUrl); }
