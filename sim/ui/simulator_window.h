#pragma once

// The demo's "Simulator" window: a person plugs and unplugs the simulated
// adapter and the servo behind it, chooses the servo's kind, name,
// production date and firmware version, and switches a few faults on and
// off. Every change acts on the simulator at once. Plugging the adapter goes
// through the bus, so the program hears of it as of a real plug-in.
//
// Use:
//   SimBus bus;
//   SimAdapter& adapter = bus.AddAdapter();
//   SimBackend backend(bus, SimDeviceOptions{.realTimeWaits = true});
//   ... hand backend and a SimChangeSource(bus) to the main window ...
//   SimulatorWindow simulator(bus, adapter);
//   simulator.show();
//
// The window does not own the bus; the bus must outlive it. It follows plug
// and unplug on the bus by itself; after changing the adapter or servo in
// code, call Refresh.

#include <QWidget>

#include "sim/sim_bus.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class SimulatorWindow : public QWidget {
 public:
  SimulatorWindow(SimBus& bus, SimAdapter& adapter, QWidget* parent = nullptr);
  ~SimulatorWindow() override;

  SimBus& Bus() { return bus_; }
  SimAdapter& Adapter() { return adapter_; }

  // Shows the simulator's present state in every control.
  void Refresh();

  // Controls, named (objectName) as here, for tests and for the demo's
  // screenshot script.
  QPushButton* plugAdapter = nullptr;   // checkable: checked while plugged in
  QPushButton* replugQuickly = nullptr; // out and in again before the program looks
  QComboBox* product = nullptr;         // editable product string
  QComboBox* adapterMode = nullptr;     // mode byte 0, 1 or 2
  QCheckBox* silentAdapter = nullptr;   // never answers
  QCheckBox* refuseOpen = nullptr;      // open fails: permission denied
  QPushButton* plugServo = nullptr;     // checkable: checked while plugged in
  QComboBox* servoKind = nullptr;       // kind 2, 3 or 4
  QLineEdit* servoName = nullptr;       // up to 8 characters
  QDateEdit* production = nullptr;
  QSpinBox* firmware[3] = {};           // the three version bytes, hexadecimal
  QCheckBox* restoreFails = nullptr;    // answers a restore with 0x55
  QLabel* status = nullptr;

 private:
  void BuildControls();
  void Connect();
  void ShowStatus();

  SimBus& bus_;
  SimAdapter& adapter_;
  SimBus::ListenerId listener_ = 0;
};
