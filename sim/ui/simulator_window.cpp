/*
 * A Qt control panel for one simulated adapter and its servo. Each control writes straight into
 * the adapter or servo when changed, and Refresh reads everything back into the controls. Refresh
 * runs once at construction, after plug actions, and on every bus change through a subscription
 * the destructor removes. Connect runs after the first Refresh, so filling the controls triggers
 * no handler.
 */
#include "sim/ui/simulator_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "sim/factory_blocks.h"

namespace {

// Any restore answer other than kRestoredAnswer makes the servo keep its block. This is the value
// used when refusal is ticked.
constexpr std::uint8_t kRestoreRefused = 0x55;
const QDate kFirstDate(2000, 1, 1);
// The first date stores year byte 0 and the last stores 255, so every date the control allows fits
// the byte.
const QDate kLastDate(2255, 12, 31);  // the block stores the year less 2000 in a byte

// The name field holds an asterisk for a space and ends at a zero byte.
QString NameForDisplay(const std::string& stored) {
  // Stops at the first zero byte, so stored bytes "AB*C" followed by zeros show as "AB C".
  QString name;
  for (char c : stored) {
    if (c == '\0') break;
    name += QLatin1Char(c == '*' ? ' ' : c);
  }
  return name;
}

std::string NameForServo(const QString& shown) {
  // Takes at most 8 characters and turns spaces into asterisks. For example, "Arm 1" is stored as
  // "Arm*1", within SetName's limit of 8 bytes.
  std::string name = shown.left(8).toLatin1().toStdString();
  for (char& c : name) {
    if (c == ' ') c = '*';
  }
  return name;
}

// A version byte as the program shows it: two upper-case hex digits.
class HexByteBox : public QSpinBox {
 public:
  explicit HexByteBox(QWidget* parent) : QSpinBox(parent) {
    setRange(0, 255);
    setDisplayIntegerBase(16);
  }

 protected:
  QString textFromValue(int value) const override {
    // Pads to two digits, so 10 shows as "0A" rather than "a".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
  }
};

template <typename T>
T* Named(T* widget, const char* name) {
  // Sets the object name and returns the widget, so a control can be created, named and stored in
  // one expression.
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

SimulatorWindow::SimulatorWindow(SimBus& bus, SimAdapter& adapter, QWidget* parent)
    : QWidget(parent), bus_(bus), adapter_(adapter) {
  setWindowTitle(QStringLiteral("Simulator"));
  // Controls must exist before Refresh fills them, and Refresh must run before Connect so the
  // initial values reach no handler.
  BuildControls();
  Refresh();
  Connect();
  // Changes made to the bus elsewhere, such as by a test step, also refresh the window. The
  // listener captures this, so the destructor must remove it.
  listener_ = bus_.Subscribe([this] { Refresh(); });
}

SimulatorWindow::~SimulatorWindow() { bus_.Unsubscribe(listener_); }

void SimulatorWindow::BuildControls() {
  auto* adapterBox = new QGroupBox(QStringLiteral("Adapter"), this);
  // Its text depends on the state and is set by Refresh.
  plugAdapter = Named(new QPushButton(adapterBox), "plugAdapter");
  plugAdapter->setCheckable(true);
  replugQuickly = Named(
      new QPushButton(QStringLiteral("Pull out and put back quickly"), adapterBox), "replugQuickly");
  replugQuickly->setToolTip(
      QStringLiteral("Under the same name, faster than the program looks: it learns of it "
                     "only when the next exchange fails."));
  product = Named(new QComboBox(adapterBox), "product");
  product->setEditable(true);
  product->addItem(QString::fromLatin1(SimAdapter::kDefaultProduct));
  product->addItem(QString::fromLatin1(SimAdapter::kDefaultProduct) + QStringLiteral(" V1.2"));
  adapterMode = Named(new QComboBox(adapterBox), "adapterMode");
  adapterMode->addItem(QStringLiteral("0 (the program switches it to 1)"), 0);
  adapterMode->addItem(QStringLiteral("1 (ready)"), 1);
  adapterMode->addItem(QStringLiteral("2 (refused)"), 2);
  silentAdapter = Named(new QCheckBox(QStringLiteral("Silent: never answers"), adapterBox),
                        "silentAdapter");
  refuseOpen = Named(
      new QCheckBox(QStringLiteral("Refuse to open: permission denied"), adapterBox), "refuseOpen");
  // The program reads these when it checks a newly plugged adapter.
  const QString atPlugIn = QStringLiteral("Takes effect at the next plug-in.");
  adapterMode->setToolTip(atPlugIn);
  // The program tries a refused adapter again while it stays plugged in.
  refuseOpen->setToolTip(QStringLiteral(
      "Takes effect at the next plug-in; once allowed again, the program takes the adapter "
      "within a second."));
  auto* adapterForm = new QFormLayout(adapterBox);
  adapterForm->addRow(plugAdapter);
  adapterForm->addRow(replugQuickly);
  adapterForm->addRow(QStringLiteral("Product:"), product);
  adapterForm->addRow(QStringLiteral("Mode:"), adapterMode);
  adapterForm->addRow(silentAdapter);
  adapterForm->addRow(refuseOpen);

  auto* servoBox = new QGroupBox(QStringLiteral("Servo"), this);
  plugServo = Named(new QPushButton(servoBox), "plugServo");
  plugServo->setCheckable(true);
  servoKind = Named(new QComboBox(servoBox), "servoKind");
  // The item data holds the kind, which Refresh looks up with findData to select the servo's
  // current kind.
  for (int kind = kSimMinKind; kind <= kSimMaxKind; ++kind) {
    servoKind->addItem(QStringLiteral("Kind %1").arg(kind), kind);
  }
  servoName = Named(new QLineEdit(servoBox), "servoName");
  // Matches the name field's 8 bytes.
  servoName->setMaxLength(8);
  production = Named(new QDateEdit(servoBox), "production");
  production->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  production->setDateRange(kFirstDate, kLastDate);
  auto* versionRow = new QHBoxLayout;
  const char* versionNames[3] = {"firmware0", "firmware1", "firmware2"};
  for (int i = 0; i < 3; ++i) {
    firmware[i] = Named(new HexByteBox(servoBox), versionNames[i]);
    versionRow->addWidget(firmware[i]);
  }
  restoreFails = Named(
      new QCheckBox(QStringLiteral("Refuse to restore defaults"), servoBox), "restoreFails");
  auto* servoForm = new QFormLayout(servoBox);
  servoForm->addRow(plugServo);
  servoForm->addRow(QStringLiteral("Kind:"), servoKind);
  servoForm->addRow(QStringLiteral("Name:"), servoName);
  servoForm->addRow(QStringLiteral("Production date:"), production);
  servoForm->addRow(QStringLiteral("Firmware (hex):"), versionRow);
  servoForm->addRow(restoreFails);

  status = Named(new QLabel(this), "status");
  status->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(adapterBox);
  layout->addWidget(servoBox);
  layout->addWidget(status);
  layout->addStretch();
}

void SimulatorWindow::Connect() {
  connect(plugAdapter, &QPushButton::toggled, this, [this](bool plug) {
    // The bus tells the program, which may talk to the adapter at once.
    if (plug) {
      bus_.Plug(adapter_);
    } else {
      bus_.Unplug(adapter_);
    }
    // Shows the new state, including the button's text and whether the quick replug is enabled.
    Refresh();
  });
  connect(replugQuickly, &QPushButton::clicked, this, [this] {
    bus_.ReplugQuietly(adapter_);
    Refresh();
  });
  // An editable combo box emits this for each edit of the text, so the adapter's product follows
  // as the user types.
  connect(product, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { adapter_.SetProduct(text.toStdString()); });
  connect(adapterMode, &QComboBox::currentIndexChanged, this, [this] {
    // The item data carries the mode number, 0, 1 or 2.
    adapter_.SetMode(static_cast<std::uint8_t>(adapterMode->currentData().toInt()));
  });
  connect(silentAdapter, &QCheckBox::toggled, this, [this](bool silent) {
    if (silent) {
      // Arms a silence for all commands with no end, which is exactly what SilencesEverything
      // reports back in Refresh.
      adapter_.Faults().Silence();
    } else {
      // This also ends silences for single commands armed elsewhere.
      adapter_.Faults().StopSilence();
    }
  });
  connect(refuseOpen, &QCheckBox::toggled, this, [this](bool refuse) {
    if (refuse) {
      adapter_.RefuseOpen();
    } else {
      adapter_.AllowOpen();
    }
  });
  connect(plugServo, &QPushButton::toggled, this, [this](bool plug) {
    if (plug) {
      adapter_.PlugServo();
    } else {
      adapter_.UnplugServo();
    }
    Refresh();
  });
  connect(servoKind, &QComboBox::currentIndexChanged, this, [this] {
    // SetKind replaces the block with the new kind's factory settings but keeps name, date and
    // version. Refresh shows the result.
    adapter_.Servo().SetKind(servoKind->currentData().toInt());
    Refresh();
  });
  // textEdited fires only for the user's edits, not for Refresh's setText.
  connect(servoName, &QLineEdit::textEdited, this,
          [this](const QString& text) { adapter_.Servo().SetName(NameForServo(text)); });
  connect(production, &QDateEdit::dateChanged, this, [this](const QDate& date) {
    // The date range keeps the year between 2000 and 2255, so year less 2000 always fits the byte.
    adapter_.Servo().SetProduction({static_cast<std::uint8_t>(date.year() - 2000),
                                    static_cast<std::uint8_t>(date.month()),
                                    static_cast<std::uint8_t>(date.day())});
  });
  for (QSpinBox* box : firmware) {
    connect(box, &QSpinBox::valueChanged, this, [this] {
      // Each box's handler writes all three bytes, since SetVersion takes the whole version at
      // once.
      adapter_.Servo().SetVersion({static_cast<std::uint8_t>(firmware[0]->value()),
                                   static_cast<std::uint8_t>(firmware[1]->value()),
                                   static_cast<std::uint8_t>(firmware[2]->value())});
    });
  }
  connect(restoreFails, &QCheckBox::toggled, this, [this](bool fails) {
    adapter_.Servo().SetRestoreAnswer(fails ? kRestoreRefused : SimServo::kRestoredAnswer);
  });
}

void SimulatorWindow::Refresh() {
  // Setting a control here must not write back to the simulator.
  const QSignalBlocker blockers[] = {
      QSignalBlocker(plugAdapter), QSignalBlocker(product),      QSignalBlocker(adapterMode),
      QSignalBlocker(silentAdapter), QSignalBlocker(refuseOpen), QSignalBlocker(plugServo),
      QSignalBlocker(servoKind),   QSignalBlocker(servoName),    QSignalBlocker(production),
      QSignalBlocker(firmware[0]), QSignalBlocker(firmware[1]),  QSignalBlocker(firmware[2]),
      QSignalBlocker(restoreFails)};

  plugAdapter->setChecked(adapter_.Plugged());
  plugAdapter->setText(adapter_.Plugged() ? QStringLiteral("Unplug adapter")
                                          : QStringLiteral("Plug in adapter"));
  replugQuickly->setEnabled(adapter_.Plugged());
  product->setCurrentText(QString::fromStdString(adapter_.Product()));
  // A mode outside 0 to 2 finds no item, and index -1 leaves the combo box with no selection.
  adapterMode->setCurrentIndex(adapterMode->findData(adapter_.Mode()));
  silentAdapter->setChecked(adapter_.Faults().SilencesEverything());
  refuseOpen->setChecked(adapter_.OpenRefusal() != OpenFailure::None);

  const SimServo& servo = adapter_.Servo();
  plugServo->setChecked(adapter_.ServoPlugged());
  plugServo->setText(adapter_.ServoPlugged() ? QStringLiteral("Unplug servo")
                                             : QStringLiteral("Plug in servo"));
  servoKind->setCurrentIndex(servoKind->findData(servo.Kind()));
  // Skipped while the field has focus, so a bus notice does not overwrite a name being typed.
  if (!servoName->hasFocus()) servoName->setText(NameForDisplay(servo.Name()));
  const SimServo::ProductionDate date = servo.Production();
  const QDate shown(2000 + date.yearSince2000, date.month, date.day);
  // The stored bytes may not form a real date, for example month 0. The control then keeps the
  // date it last showed.
  if (shown.isValid()) production->setDate(shown);
  for (int i = 0; i < 3; ++i) firmware[i]->setValue(servo.Version()[i]);
  restoreFails->setChecked(servo.RestoreAnswer() != SimServo::kRestoredAnswer);
  // Runs while the blockers are still held, since they are released only when Refresh returns.
  ShowStatus();
}

void SimulatorWindow::ShowStatus() {
  QString text = adapter_.Plugged() ? QStringLiteral("Adapter plugged in")
                                    : QStringLiteral("Adapter not plugged in");
  if (adapter_.ServoPlugged()) {
    // The status line names the kind only when a servo is plugged in behind the adapter.
    text += QStringLiteral(", servo of kind %1 behind it.").arg(adapter_.Servo().Kind());
  } else {
    text += QStringLiteral(", no servo behind it.");
  }
  status->setText(text);
}
