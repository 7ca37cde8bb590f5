// Builds the controls of the main page and the command column at the places
// and sizes the window was drawn for. The window is 748 x 635; the outer page
// control starts 8 pixels left of it, so page coordinates are offset by -8.
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

#include "app/main_window.h"
#include "app/picture_label.h"
#include "app/ui_style.h"

namespace {

QLabel* MakePicture(QWidget* parent, const char* name, const QRect& place, const QString& artwork) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QLatin1String(name));
  picture->setGeometry(place);
  picture->setPixmap(ArtworkPixmap(artwork, place.size()));
  return picture;
}

ClickArea* MakeClickArea(QWidget* parent, const char* name, const QRect& place) {
  auto* area = new ClickArea(parent);
  area->setObjectName(QLatin1String(name));
  area->setGeometry(place);
  return area;
}

}  // namespace

void TForm1::BuildMainPage() {
  cxpgcntrl2 = new QStackedWidget(this);
  cxpgcntrl2->setObjectName(QStringLiteral("cxpgcntrl2"));
  cxpgcntrl2->setGeometry(-8, 0, 760, 637);

  cxtbsht5 = new QWidget(cxpgcntrl2);
  cxtbsht5->setObjectName(QStringLiteral("cxtbsht5"));
  cxpgcntrl2->addWidget(cxtbsht5);

  img1 = new PictureLabel(cxtbsht5);
  img1->setObjectName(QStringLiteral("img1"));
  img1->setGeometry(8, 0, 760, 251);
  img1->setArtwork(QStringLiteral("header"), {760, 251});

  cxm1 = new QPlainTextEdit(cxtbsht5);
  cxm1->setObjectName(QStringLiteral("cxm1"));
  cxm1->setGeometry(24, 88, 697, 129);
  cxm1->setFrameShape(QFrame::NoFrame);
  cxm1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cxm1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  cxm1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  cxm1->setReadOnly(false);
  // The log stays editable, but Tab moves on as in any other memo.
  cxm1->setTabChangesFocus(true);
  cxm1->setFont(UiFont(13, false));

  // Bottom-aligned on the page once the tabs are hidden.
  img2 = new PictureLabel(cxtbsht5);
  img2->setObjectName(QStringLiteral("img2"));
  img2->setGeometry(0, 637 - 36, 760, 36);
  img2->setArtwork(QStringLiteral("footer"), {760, 36});

  Image1 = MakeClickArea(cxtbsht5, "Image1", {544, 584, 57, 49});
  img7 = MakeClickArea(cxtbsht5, "img7", {592, 584, 169, 49});

  imgConn = MakePicture(cxtbsht5, "imgConn", {16, 607, 25, 25}, QStringLiteral("conn"));
  imgNoConn = MakePicture(cxtbsht5, "imgNoConn", {40, 607, 25, 25}, QStringLiteral("noconn"));
  // The indicator takes no mouse input, so a drag on the footer goes on under it.
  imgConn->setAttribute(Qt::WA_TransparentForMouseEvents);
  imgNoConn->setAttribute(Qt::WA_TransparentForMouseEvents);

  rzpnl1 = new QFrame(cxtbsht5);
  rzpnl1->setObjectName(QStringLiteral("rzpnl1"));
  rzpnl1->setGeometry(8, 249, 753, 352);
  rzpnl1->setFrameShape(QFrame::NoFrame);
  rzpnl1->setAutoFillBackground(true);

  cxpgcntrl1 = new QStackedWidget(rzpnl1);
  cxpgcntrl1->setObjectName(QStringLiteral("cxpgcntrl1"));
  cxpgcntrl1->setGeometry(-8, 0, 761, 353);

  // The footer icons and the click areas lie over the panel's lower edge.
  Image1->raise();
  img7->raise();
  imgConn->raise();
  imgNoConn->raise();
}

void TForm1::BuildCommandColumn() {
  vgscn1 = new QFrame(rzpnl1);
  vgscn1->setObjectName(QStringLiteral("vgscn1"));
  vgscn1->setGeometry(620, 24, 105, 313);

  struct ButtonPlace {
    QPushButton** button;
    const char* name;
    int top;
    const char* caption;
  };
  const ButtonPlace places[] = {
      {&vgcrnrbtnCornerButton1, "vgcrnrbtnCornerButton1", 7, "Read"},
      {&vgcrnrbtnCornerButton2, "vgcrnrbtnCornerButton2", 49, "Write"},
      {&vgcrnrbtnCornerButton3, "vgcrnrbtnCornerButton3", 95, "Open"},
      {&vgcrnrbtnCornerButton4, "vgcrnrbtnCornerButton4", 139, "Save"},
      {&vgcrnrbtnCornerButton5, "vgcrnrbtnCornerButton5", 182, "UPF"},
      {&vgcrnrbtnCornerButton9, "vgcrnrbtnCornerButton9", 224, "Default"},
      {&vgcrnrbtnCornerButton6, "vgcrnrbtnCornerButton6", 265, "Exit"},
  };
  for (const ButtonPlace& place : places) {
    auto* button = new QPushButton(QString::fromLatin1(place.caption), vgscn1);
    button->setObjectName(QLatin1String(place.name));
    button->setGeometry(10, place.top, 80, 28);
    button->setFont(UiFont(14, true));
    button->setCheckable(false);
    // Reached by Tab and pressed by Space or Enter, like a dialog's buttons.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    *place.button = button;
  }
}
