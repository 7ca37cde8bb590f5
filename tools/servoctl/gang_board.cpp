/*
 * Lets worker threads report each adapter's progress while the main thread prints it. The
 * reporting methods change a row under the mutex and mark the board dirty, and Draw prints only
 * when something changed. On a terminal Draw rewrites every row in place. Otherwise Event queues a
 * row's line at each reported step, tenth of progress and finish, and Draw prints and empties the
 * queues.
 */
#include "gang_board.h"

#include <cstdio>

const char* ResultName(GangRow::Result result) {
  switch (result) {
    case GangRow::Result::Running: return "running";
    case GangRow::Result::Done: return "done";
    case GangRow::Result::Failed: return "failed";
    case GangRow::Result::Refused: return "refused";
    case GangRow::Result::Skipped: return "skipped";
    case GangRow::Result::NotStarted: return "not started";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

GangBoard::GangBoard(std::vector<GangRow> rows, bool terminal)
    : rows_(std::move(rows)), terminal_(terminal) {}

// A running row shows its step and, once known, its percentage ("writing 40%"); a finished one
// shows its result and reason ("failed: timeout").
std::string GangBoard::Line(const GangRow& row) const {
  char text[256];
  std::string state = row.step;
  if (row.result == GangRow::Result::Running) {
    if (row.percent >= 0) state += " " + std::to_string(row.percent) + "%";
  } else {
    state = ResultName(row.result);
    if (!row.reason.empty()) state += ": " + row.reason;
  }
  std::snprintf(text, sizeof text, "%2d %-20s %-10s ", row.index, row.adapter.c_str(),
                row.servo.empty() ? "-" : row.servo.c_str());
  return text + state;
}

void GangBoard::Event(int row) {
  dirty_ = true;
  // Formatted now, so the log shows the row as it was at this event.
  if (!terminal_) events_.push_back(Line(rows_[row]));
}

void GangBoard::Servo(int row, const std::string& name, int kind) {
  const std::lock_guard lock(mutex_);
  rows_[row].servo = name;
  rows_[row].kind = kind;
  dirty_ = true;
}

void GangBoard::Info(int row, const std::string& name, const std::string& firmware,
                     const std::string& manufactured) {
  const std::lock_guard lock(mutex_);
  rows_[row].servo = name;
  rows_[row].firmware = firmware;
  rows_[row].manufactured = manufactured;
  dirty_ = true;
}

void GangBoard::Step(int row, const std::string& step) {
  const std::lock_guard lock(mutex_);
  // An unchanged step queues nothing.
  if (rows_[row].step == step) return;
  rows_[row].step = step;
  // The -1 also makes the next Percent count as a new tenth.
  rows_[row].percent = -1;
  Event(row);
}

void GangBoard::Percent(int row, int percent) {
  const std::lock_guard lock(mutex_);
  GangRow& r = rows_[row];
  if (r.percent == percent) return;
  // A plain log gets every tenth; the terminal every step of the line.
  const bool tenth = r.percent < 0 || percent / 10 != r.percent / 10 || percent == 100;
  r.percent = percent;
  if (terminal_)
    dirty_ = true;
  else if (tenth)
    Event(row);
}

void GangBoard::Started(int row) {
  const std::lock_guard lock(mutex_);
  // Nothing that Line shows changes, so no redraw is asked for.
  rows_[row].started = true;
}

void GangBoard::Finish(int row, GangRow::Result result, const std::string& reason) {
  const std::lock_guard lock(mutex_);
  rows_[row].result = result;
  rows_[row].reason = reason;
  Event(row);
}

void GangBoard::Notice(const std::string& text) {
  const std::lock_guard lock(mutex_);
  notices_.push_back(text);
  dirty_ = true;
}

void GangBoard::Draw() {
  const std::lock_guard lock(mutex_);
  if (!dirty_) return;
  dirty_ = false;
  if (!terminal_) {
    for (const std::string& line : notices_) std::fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : events_) std::fprintf(stderr, "%s\n", line.c_str());
    notices_.clear();
    events_.clear();
    std::fflush(stderr);
    return;
  }
  // Back to the board's first line, then each line anew.
  if (drawn_ > 0) std::fprintf(stderr, "\x1b[%dA", drawn_);
  // Notices overwrite the old board's top lines and stay above it, since drawn_ counts only rows.
  for (const std::string& line : notices_) std::fprintf(stderr, "\r\x1b[2K%s\n", line.c_str());
  notices_.clear();
  for (const GangRow& row : rows_) std::fprintf(stderr, "\r\x1b[2K%s\n", Line(row).c_str());
  drawn_ = static_cast<int>(rows_.size());
  std::fflush(stderr);
}

std::vector<GangRow> GangBoard::Rows() {
  const std::lock_guard lock(mutex_);
  // A copy, which the caller reads without the lock.
  return rows_;
}

std::vector<GangRow> GangBoard::Running() {
  const std::lock_guard lock(mutex_);
  std::vector<GangRow> running;
  for (const GangRow& row : rows_)
    if (row.result == GangRow::Result::Running) running.push_back(row);
  return running;
}
