// The window's side of the adapter link: it creates the link, hands device
// events, timer ticks and command clicks to it, and shows what the link
// tells it. The work itself lives in src/link and src/params.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QLabel>
#include <QTextBlock>
#include <QTimer>

#include "app/file_dialog.h"
#include "app/main_window.h"
#include "link/change_sources.h"
#include "link/hidapi_backend.h"
#include "link/locking_backend.h"

void TForm1::CreateLink(Devices devices) {
  HidBackend* backend = devices.backend;
  if (!backend) {
    // One program per adapter: servoctl or a second window must not read
    // our answers, nor we theirs.
    ownedBackend_ = std::make_unique<LockingBackend>(std::make_unique<HidapiBackend>());
    backend = ownedBackend_.get();
  }
  if (devices.sources.empty()) devices.sources = PlatformChangeSources();
  Transactions::PauseFn pause = devices.pause ? devices.pause : Transactions::SleepPause;
  servo = std::make_unique<ServoLink>(link, *backend, std::move(devices.sources), *this, BlockImage,
                                      std::move(pause));
  servo->jv1.OnArrival = [this](const HidDeviceInfo& device) { jv1Arrival(device); };
  servo->jv1.OnDeviceUnplug = [this](const HidDeviceInfo& device) { jv1DeviceUnplug(device); };
  // A device that fails as gone is removed after the handler that saw it.
  servo->jv1.SetPost([this](std::function<void()> call) { QTimer::singleShot(0, this, std::move(call)); });
  // An adapter we could not open (no permission, another program has it) is
  // taken once that has changed, without a replug.
  servo->jv1.SetRetrySource(MakePeriodicRescan());
  // An adapter already plugged in arrives once the event loop runs.
  QTimer::singleShot(0, this, [this] { servo->jv1.Start(); });
}

// Closing the window gives the adapter up without a word to it (ServoLink).
TForm1::~TForm1() = default;

void TForm1::jv1Arrival(const HidDeviceInfo& device) { servo->attach.jv1Arrival(device); }
void TForm1::jv1DeviceUnplug(const HidDeviceInfo& device) { servo->attach.jv1DeviceUnplug(device); }
void TForm1::tmr1Timer() { servo->poll.tmr1Timer(); }
void TForm1::imgReadClick() { servo->commands.imgReadClick(); }
void TForm1::img5Click() { servo->commands.img5Click(); }
void TForm1::vgcrnrbtnCornerButton9Click() { servo->commands.vgcrnrbtnCornerButton9Click(); }

void TForm1::AppendLine(const std::string& line) { AppendLog(QString::fromStdString(line)); }
void TForm1::ClearLog() { cxm1->clear(); }

void TForm1::SetIdentityLabel(IdentityLabel label, const std::string& text) {
  QLabel* target = nullptr;
  switch (label) {
    case IdentityLabel::Name3: target = cxlblServoName; break;
    case IdentityLabel::Manufacture3: target = cxlblManuf; break;
    case IdentityLabel::Firmware3: target = cxlblFirm; break;
    case IdentityLabel::Name4: target = cxlbl5; break;
    case IdentityLabel::Manufacture4: target = cxlbl6; break;
    case IdentityLabel::Firmware4: target = cxlbl7; break;
  }
  target->setText(QString::fromStdString(text));
}

void TForm1::SetPollTimer(bool running) {
  if (running)
    tmr1->start();
  else
    tmr1->stop();
}

void TForm1::SelectPage(LinkState::Kind kind) {
  cxpgcntrl1->setCurrentWidget(kind == LinkState::Kind::Kind4 ? cxtbsht4 : cxtbsht1);
}

void TForm1::SetDefaultEnabled(bool enabled) { vgcrnrbtnCornerButton9->setEnabled(enabled); }

void TForm1::ShowBlock(LinkState::Kind kind, const ParameterBlock& block) {
  if (kind == LinkState::Kind::Kind3) BlockToEditor3(block);
  if (kind == LinkState::Kind::Kind4) BlockToEditor4(block);
}

void TForm1::PatchBlock(LinkState::Kind kind, ParameterBlock& block) {
  if (kind == LinkState::Kind::Kind3) EditorToBlock3(block);
  if (kind == LinkState::Kind::Kind4) EditorToBlock4(block);
}
