#pragma once

#include <QPoint>
#include <memory>
#include <QWidget>

#include "cipher/txaes.h"
#include "link/link_state.h"
#include "params/editor/kind3_editor.h"
#include "params/editor/kind4_editor.h"
#include "params/parameter_block.h"

class ClickArea;
class FileDialog;
class PictureLabel;
class QFrame;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

// The main window. It owns every control, the poll timer, the link state and
// the block image; the editors it inherits hold the parameter controls.
class TForm1 : public QWidget, public Kind3Editor, public Kind4Editor {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Pages
  QStackedWidget* cxpgcntrl2 = nullptr;  // outer page control
  QWidget* cxtbsht5 = nullptr;           // main page
  QFrame* rzpnl1 = nullptr;
  QStackedWidget* cxpgcntrl1 = nullptr;  // editor pages by servo kind
  QWidget* cxtbsht1 = nullptr;           // kind 3
  QWidget* cxtbsht4 = nullptr;           // kind 4

  // Main page
  PictureLabel* img1 = nullptr;  // header
  QPlainTextEdit* cxm1 = nullptr;
  PictureLabel* img2 = nullptr;  // footer
  ClickArea* Image1 = nullptr;
  ClickArea* img7 = nullptr;
  QLabel* imgConn = nullptr;
  QLabel* imgNoConn = nullptr;

  // Command column
  QFrame* vgscn1 = nullptr;
  QPushButton* vgcrnrbtnCornerButton1 = nullptr;  // Read
  QPushButton* vgcrnrbtnCornerButton2 = nullptr;  // Write
  QPushButton* vgcrnrbtnCornerButton3 = nullptr;  // Open
  QPushButton* vgcrnrbtnCornerButton4 = nullptr;  // Save
  QPushButton* vgcrnrbtnCornerButton5 = nullptr;  // UPF
  QPushButton* vgcrnrbtnCornerButton9 = nullptr;  // Default
  QPushButton* vgcrnrbtnCornerButton6 = nullptr;  // Exit

  // Kind-3 page (the editor controls come from Kind3Editor)
  QLabel* img4 = nullptr;
  ClickArea* img8 = nullptr;
  QLabel* cxlbl1 = nullptr;
  QLabel* lbl7 = nullptr;
  QLabel* lbl8 = nullptr;
  QLabel* lbl9 = nullptr;
  QLabel* lbl10 = nullptr;
  QGroupBox* cxgrpbx2 = nullptr;
  QLabel* cxlblServoName = nullptr;
  QLabel* cxlblManuf = nullptr;
  QLabel* cxlblFirm = nullptr;

  // Kind-4 page (the editor controls come from Kind4Editor)
  QLabel* img9 = nullptr;
  QGroupBox* cxgrpbx4 = nullptr;
  QLabel* cxlbl5 = nullptr;
  QLabel* cxlbl6 = nullptr;
  QLabel* cxlbl7 = nullptr;

  QTimer* tmr1 = nullptr;
  std::unique_ptr<FileDialog> dlgOpen1;
  std::unique_ptr<FileDialog> dlgSave1;
  TXAes xs1;  // the firmware file cipher, key length 16

  LinkState link;
  ParameterBlock BlockImage{};

  // Window behaviour
  void img1MouseDown(QMouseEvent* event);
  void imgExitClick();
  void Image1Click();
  void img7Click();
  void img8Click();

  // Commands; the ones not yet built do nothing.
  void imgReadClick();
  void img5Click();
  void imgOpenClick();
  void imgSaveClick();
  void imgUPFClick();
  void vgcrnrbtnCornerButton9Click();
  void tmr1Timer();

  void ShowConnection(bool connected);
  void AppendLog(const QString& line);

 private:
  void BuildMainPage();
  void BuildCommandColumn();
  void BuildKind3Page();
  void BuildKind4Page();
  void FormCreate();
  void SetBareIdentityLabels();

  bool manualDrag_ = false;
  QPoint dragOffset_;
};
