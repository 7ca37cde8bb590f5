#pragma once

// Replaces an output file only once its new content is complete, so a
// failed run never loses what the output held before.
//
//   std::string error;
//   auto output = AtomicOutput::Begin(path, error);
//   if (!output) return Fail(error);
//   ... write output->TempPath() (by name) or output->Fd() ...
//   if (!output->Commit(error)) return Fail(error);
//
// Begin refuses an output that exists and is not a regular file (a
// directory, a device, a FIFO) and creates a new temporary file beside it,
// exclusively and readable by its owner only. Commit flushes the temporary
// file to the disk, gives it its final permissions and renames it over the
// output. An output that is a symbolic link is replaced by the new file, as
// mv would do it; the link's target is never opened. Until Commit succeeds
// the output is untouched; an AtomicOutput destroyed without a successful
// Commit removes its temporary file, and nothing else.
//
// Messages name the output path given to Begin: "cannot ... output 'PATH':
// REASON".

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

class AtomicOutput {
 public:
  // nullptr, with `error` set, when the output is refused or the temporary
  // file cannot be created.
  static std::unique_ptr<AtomicOutput> Begin(const std::string& path, std::string& error);

  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // The temporary file: empty, open as Fd() for reading and writing. Writers
  // may also open it by this name; Commit publishes whatever it then holds.
  const std::string& TempPath() const { return tempPath_; }
  int Fd() const { return fd_; }

  // False, with `error` set and the temporary file removed, when the content
  // cannot be flushed or the output cannot be replaced.
  bool Commit(std::string& error);

 private:
  AtomicOutput(std::string path, std::string tempPath, int fd, mode_t mode)
      : path_(std::move(path)), tempPath_(std::move(tempPath)), fd_(fd), mode_(mode) {}

  std::string path_;
  std::string tempPath_;
  int fd_;
  mode_t mode_;  // final permissions
  bool committed_ = false;
};
