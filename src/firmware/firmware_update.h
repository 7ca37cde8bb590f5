#pragma once

// The firmware update: the whole exchange with the servo's boot loader, run
// to its end on the UI thread from one click. It stops the poll, asks the
// boot loader for its version and module, loads the chosen file, agrees a
// mask, checks the file against the module, sends every erase and data line
// as a scrambled record and lets the boot loader go. Every outcome is a memo
// line for the user and a returned value for the caller.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "cipher/txaes.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_ui.h"
#include "firmware/record_payload.h"
#include "link/device_controller.h"
#include "link/link_state.h"
#include "link/outcome.h"
#include "link/transactions.h"

class FirmwareUpdate {
 public:
  struct Hooks {
    // The Read command, run first on adapters that need their mode switched.
    std::function<void()> readCommand;
    // Its notifications are held for the whole update (may be null): an
    // adapter that arrives meanwhile would start the poll, whose ticks would
    // then talk to a servo in its boot loader.
    DeviceController* deviceWatcher = nullptr;
    // Every random byte of the update; empty: seeded from the system.
    RandomByte random;
  };

  FirmwareUpdate(LinkState& link, Transactions& io, TXAes& xs1, FirmwareUi& ui, Hooks hooks);

  ProcedureOutcome imgUPFClick();

  // Left by the last update; read by nothing else.
  std::array<std::uint8_t, 2> ModuleCode{};
  PayloadMask RecordMask{};

  static constexpr int kBootQueryPauseMs = 5;

 private:
  enum class Sent { Ok, Aborted };

  bool QueryBootLoader();
  bool ChooseAndLoad(FirmwareImage& image);
  bool ExchangeMask();
  bool CheckHeader(const FirmwareImage& image);
  Sent SendImage(const FirmwareImage& image);
  // One record out and its one-byte answer back; 0 when none was read.
  std::uint8_t SendRecord(const Record& record);
  void Finish(bool adapterSwitched);
  void AbortPath();
  void SendBootExit();
  // Ends with a memo line, BootExit and the poll running again.
  void EndAndResume(const std::string& line);
  void WriteModeReport(std::uint8_t mode);
  ProcedureOutcome Run();

  // How the running update ended; set where its memo line is written.
  ProcedureOutcome exit_;
  // Between the boot query and BootExit: an exception then still releases
  // the boot loader.
  bool bootHeld_ = false;

  LinkState& link_;
  Transactions& io_;
  TXAes& xs1_;
  FirmwareUi& ui_;
  Hooks hooks_;
};
