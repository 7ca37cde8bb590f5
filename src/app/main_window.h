#pragma once

#include <QPoint>
#include <functional>
#include <memory>
#include <QWidget>

#include "cipher/txaes.h"
#include "firmware/firmware_ui.h"
#include "firmware/firmware_update.h"
#include "link/link_state.h"
#include "link/link_ui.h"
#include "params/editor/kind3_editor.h"
#include "params/editor/kind4_editor.h"
#include "params/parameter_block.h"
#include "params/servo_link.h"

class ArtworkLabel;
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
class TForm2;

// The main window. It owns every control, the poll timer, the link state and
// the block image; the editors it inherits hold the parameter controls.
class TForm1 : public QWidget,
               public Kind3Editor,
               public Kind4Editor,
               public ServoUi,
               public FirmwareUi {
 public:
  // Where the window finds adapters: the real ones through hidapi and the
  // platform's device notifications, or the simulator's.
  struct Devices {
    HidBackend* backend = nullptr;  // not owned; null: the hidapi backend
    std::vector<std::unique_ptr<DeviceChangeSource>> sources;
    // The pause before each block chunk; null: a real sleep. Soak tests
    // on the simulator, which answers at once, leave it out.
    std::function<void(int ms)> pause;
  };
  explicit TForm1(QWidget* parent = nullptr);
  explicit TForm1(Devices devices, QWidget* parent = nullptr);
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
  ArtworkLabel* img4 = nullptr;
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
  ArtworkLabel* img9 = nullptr;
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

  // The adapter link; see main_window_link.cpp.
  std::unique_ptr<HidBackend> ownedBackend_;
  std::unique_ptr<ServoLink> servo;  // io, jv1, attach, poll, commands
  void jv1Arrival(const HidDeviceInfo& device);
  void jv1DeviceUnplug(const HidDeviceInfo& device);

  // ServoUi
  void AppendLine(const std::string& line) override;
  void ClearLog() override;
  void SetIdentityLabel(IdentityLabel label, const std::string& text) override;
  void SetPollTimer(bool running) override;
  void SelectPage(LinkState::Kind kind) override;
  void SetDefaultEnabled(bool enabled) override;
  void ShowBlock(LinkState::Kind kind, const ParameterBlock& block) override;
  void PatchBlock(LinkState::Kind kind, ParameterBlock& block) override;

  // The firmware update and its question; see main_window_firmware.cpp.
  TForm2* Form2 = nullptr;
  std::unique_ptr<FirmwareUpdate> firmwareUpdate;
  void ReplaceLastLine(const std::string& line) override;
  void RepaintLog() override;
  void LetWindowPaint() override;
  bool ChooseFirmwareFile(std::string& path) override;
  bool ConfirmModel(const std::string& question) override;

  // Window behaviour
  void img1MouseDown(QMouseEvent* event);
  void imgExitClick();
  void Image1Click();
  void img7Click();
  void img8Click();

  // Commands
  void imgReadClick();
  void img5Click();
  void imgOpenClick();
  void imgSaveClick();
  void imgUPFClick();
  void vgcrnrbtnCornerButton9Click();
  void tmr1Timer();

  void ShowConnection(bool connected) override;
  void AppendLog(const QString& line);

 private:
  void BuildMainPage();
  void BuildCommandColumn();
  void BuildKind3Page();
  void BuildKind4Page();
  void FormCreate();
  void SetBareIdentityLabels();
  void SetUpKeyboardAccess();  // keyboard_access.cpp
  void SetToolTips();          // tool_tips.cpp
  void CreateLink(Devices devices);
  void CreateFirmwareUpdate();

  bool manualDrag_ = false;
  QPoint dragOffset_;
};
