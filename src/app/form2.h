#pragma once

// The firmware update's one question: a small borderless dialog that asks
// whether to write a firmware whose model the update cannot check. The
// update sets the text, places it, shows it modally and reads Confirmed.

#include <QDialog>
#include <QPoint>

class PictureLabel;
class QLabel;
class QMouseEvent;
class QPushButton;

class TForm2 : public QDialog {
 public:
  explicit TForm2(QWidget* parent = nullptr);

  // 0 = No, anything else = Yes. The buttons set it; the update resets it
  // to No before each showing, so closing the dialog any other way is No.
  int Confirmed = 0;

  PictureLabel* img1 = nullptr;  // the ground; dragging it moves the dialog
  QLabel* ilbl1 = nullptr;       // the question, word-wrapped
  QPushButton* btn1 = nullptr;   // Yes
  QPushButton* btn2 = nullptr;   // No

  void btn1Click();
  void btn2Click();
  void img1MouseDown(QMouseEvent* event);

  // Shows the dialog modally until it closes. Tests replace it to answer
  // for the user.
  virtual void ShowModal();

 private:
  bool manualDrag_ = false;
  QPoint dragOffset_;
};
