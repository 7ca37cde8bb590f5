#pragma once

// What `servoctl gang` shows while its adapters work side by side: one line
// per adapter (adapter, servo, step, percentage), redrawn in place on a
// terminal, or a plain line per event when standard error is not one. The
// workers report from their threads; the main thread draws.

#include <mutex>
#include <string>
#include <vector>

struct GangRow {
  enum class Result { Running, Done, Failed, Refused, Skipped, NotStarted };
  int index = 0;          // the adapter's number in `servoctl list`
  std::string adapter;    // its path
  std::string servo;      // the servo's name, once known
  int kind = 0;
  std::string firmware;   // info
  std::string manufactured;
  std::string step = "waiting";
  int percent = -1;
  bool started = false;   // its write or update has begun
  Result result = Result::Running;
  std::string reason;     // why it failed, was refused, skipped or not started
};

const char* ResultName(GangRow::Result result);

class GangBoard {
 public:
  GangBoard(std::vector<GangRow> rows, bool terminal);

  void Servo(int row, const std::string& name, int kind);
  void Step(int row, const std::string& step);
  void Percent(int row, int percent);
  void Started(int row);
  void Finish(int row, GangRow::Result result, const std::string& reason = {});
  void Info(int row, const std::string& name, const std::string& firmware,
            const std::string& manufactured);
  // Fixed from the start, so readable without the lock.
  const std::string& Adapter(int row) const { return rows_[row].adapter; }

  // A notice for the person, printed above the adapters' lines.
  void Notice(const std::string& text);
  // Shows what changed since the last call (main thread only).
  void Draw();
  // The rows as they are, and the ones still at work.
  std::vector<GangRow> Rows();
  std::vector<GangRow> Running();

 private:
  std::string Line(const GangRow& row) const;
  void Event(int row);  // with the lock held

  std::mutex mutex_;
  std::vector<GangRow> rows_;
  bool terminal_;
  bool dirty_ = true;
  int drawn_ = 0;  // lines of the board on the terminal now
  std::vector<std::string> events_;
  std::vector<std::string> notices_;
};
