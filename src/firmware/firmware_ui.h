#pragma once

// How the firmware update reaches the user. The main window implements it
// with its memo, dialogs and timer; a terminal front end with a progress
// bar; tests with a recorder. Every call is made on the UI thread.

#include <string>

class FirmwareUi {
 public:
  virtual ~FirmwareUi() = default;
  virtual void AppendLine(const std::string& line) = 0;
  // Deletes the memo's last line and appends this one in its place.
  virtual void ReplaceLastLine(const std::string& line) = 0;
  // The percentage of the records sent, each time it changes, right after
  // its line; for front ends that draw it their own way (a bar, one line of
  // many) rather than reading it back out of the line.
  virtual void ShowProgress(int /*percent*/) {}
  // Paints the memo now, without going back to the event loop.
  virtual void RepaintLog() = 0;
  // Handles whatever is pending except user input, so the window keeps
  // painting and the system does not take it for hung; called between
  // exchanges while the records are sent.
  virtual void LetWindowPaint() = 0;
  virtual void SetPollTimer(bool running) = 0;
  // The open-file dialog on its firmware filter; false when cancelled.
  virtual bool ChooseFirmwareFile(std::string& path) = 0;
  // Shows the question in the confirmation dialog; true for Yes.
  virtual bool ConfirmModel(const std::string& question) = 0;
};
