#pragma once

// While a servo's block, its factory settings or its firmware are being
// written, Ctrl-C and the signals that end a program wait: a servo left with
// half a block or half its firmware may not work. They are acted on when the
// write has ended: a program that would end says what was finished first,
// then ends as the signal asks; a handler of its own (batch) runs then.
//
// POSIX: SIGINT, SIGTERM and SIGHUP are blocked on this thread (servoctl
// has no other). Windows: a console handler keeps Ctrl+C and Ctrl+Break,
// and SIGINT is raised afterwards.

#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

class DeferredSignals {
 public:
  // finished: what the user is told was completed, e.g. "the servo's
  // settings were written in full first".
  explicit DeferredSignals(std::string finished);
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  // From now on sections do nothing: the program's main thread takes every
  // signal and its worker threads never see one (gang).
  static void TakenByMainThread();

  // Inside a DeferredSignals, signals act at once again for as long as it
  // lives: for a question on the terminal before anything is written.
  class Allowed {
   public:
    Allowed();
    ~Allowed();
    Allowed(const Allowed&) = delete;
    Allowed& operator=(const Allowed&) = delete;

   private:
    bool active_ = false;
#ifdef _WIN32
    bool saved_ = false;
#else
    sigset_t saved_{};
#endif
  };

 private:
  std::string finished_;
  bool active_ = false;
#ifndef _WIN32
  sigset_t saved_{};  // the signal mask before
#endif
};
