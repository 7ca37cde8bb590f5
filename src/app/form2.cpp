/*
 * A fixed-size borderless question dialog. Yes and No write Confirmed and close it. A press on the
 * background picture drags the dialog, through the platform's system move or, where that is not
 * available, by following the mouse in the picture's move and release callbacks.
 */
#include "app/form2.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include "app/picture_label.h"
#include "app/ui_style.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Form2"));
  setFixedSize(442, 196);
  setFont(UiFont(11, false));
  // The dialog's ground takes the button colour and its text the text colour, and auto-fill paints
  // the ground.
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  face.setColor(QPalette::WindowText, face.color(QPalette::Text));
  setPalette(face);
  setAutoFillBackground(true);
  move(652, 439);

  img1 = new PictureLabel(this);
  img1->setObjectName(QStringLiteral("img1"));
  img1->setGeometry(0, 0, 442, 196);
  img1->setArtwork(QStringLiteral("dialog"), {442, 196});

  ilbl1 = new QLabel(this);
  ilbl1->setObjectName(QStringLiteral("ilbl1"));
  ilbl1->setGeometry(16, 48, 417, 64);
  ilbl1->setWordWrap(true);
  ilbl1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ilbl1->setAttribute(Qt::WA_TranslucentBackground);
  ilbl1->setFont(UiFont(13, false));
  QPalette white = ilbl1->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  ilbl1->setPalette(white);
  // This is the default wording; the update sets its own text before each showing.
  ilbl1->setText(QStringLiteral(
      "Unable to determine the current module model.The firmware you currently select is "
      "suitable for module [ AAA ].If you select an inappropriate firmware to update to the "
      "current module, it may cause damage.Please select YES to update, else please choose No."));
  // The picture lies under the text but must still get the presses.
  ilbl1->setAttribute(Qt::WA_TransparentForMouseEvents);

  btn1 = new QPushButton(QStringLiteral("Yes"), this);
  btn1->setObjectName(QStringLiteral("btn1"));
  btn1->setGeometry(56, 138, 113, 33);
  btn1->setFont(UiFont(13, true));
  // With auto-default off, neither button becomes the dialog's default, so Enter does not answer
  // the question.
  btn1->setAutoDefault(false);
  btn2 = new QPushButton(QStringLiteral("No"), this);
  btn2->setObjectName(QStringLiteral("btn2"));
  btn2->setGeometry(264, 138, 113, 33);
  btn2->setFont(UiFont(13, true));
  btn2->setAutoDefault(false);
  setTabOrder(btn1, btn2);

  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
  connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
  img1->onMouseDown = [this](QMouseEvent* event) { img1MouseDown(event); };
  img1->onMouseMove = [this](QMouseEvent* event) {
    if (manualDrag_) move(event->globalPosition().toPoint() - dragOffset_);
  };
  img1->onMouseUp = [this](QMouseEvent*) { manualDrag_ = false; };
}

void TForm2::btn1Click() {
  // 1 means Yes. A close that does not go through this button leaves the 0 the update put there.
  Confirmed = 1;
  close();
}

void TForm2::btn2Click() {
  Confirmed = 0;
  close();
}

// No caption bar: a press on the picture moves the dialog. Where the
// platform will not move it for us, follow the mouse.
void TForm2::img1MouseDown(QMouseEvent* event) {
  QWindow* handle = windowHandle();
  if (handle && handle->startSystemMove()) return;
  // A manual drag keeps the offset of the press point. Pressing at global (700, 480) with the
  // dialog at (652, 439) stores (48, 41), and a later move to (720, 500) puts the dialog at (672,
  // 459).
  manualDrag_ = true;
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

// The result code of exec is not used; callers read Confirmed instead.
void TForm2::ShowModal() { exec(); }
