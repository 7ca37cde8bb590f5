/*
 * Holds back SIGINT, SIGTERM and SIGHUP (POSIX) or Ctrl+C and Ctrl+Break (Windows) while a
 * DeferredSignals lives, and lets them act when the outermost one ends. Allowed reopens a window
 * for them inside a section. On POSIX each object blocks the signals on this thread and restores
 * the mask it saved, so nested objects must end in reverse order. On Windows a shared depth
 * counter installs the console handler once, and an event the handler keeps is raised as SIGINT on
 * leaving. After TakenByMainThread, objects built later do nothing at all.
 */
#include "deferred_signals.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace {

// Read when each object is built; objects built before the switch keep acting.
std::atomic<bool> g_takenByMainThread{false};

void Say(const std::string& finished) {
  std::fprintf(stderr, "servoctl: interrupted; %s\n", finished.c_str());
  std::fflush(stderr);
}

#ifdef _WIN32

// Depth of live sections, whether an Allowed is open, and whether an event was held back, shared
// with the handler thread.
std::atomic<int> g_depth{0};
std::atomic<bool> g_allowed{false};
std::atomic<bool> g_caught{false};

// Runs on a thread of its own; TRUE keeps the event from ending the process.
BOOL WINAPI KeepInterrupt(DWORD event) {
  // FALSE hands the event on to the next handler: while an Allowed is open, and always for close,
  // logoff and shutdown events.
  if (g_allowed || (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)) return FALSE;
  g_caught = true;
  return TRUE;
}

#else

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

// Whether a pending signal will end the program when it is let through.
bool PendingSignalEnds() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    if (!sigismember(&pending, signal)) continue;
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    // Only a default disposition ends the program. A pending signal that is ignored or has a
    // handler of its own (batch) is not announced.
    if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL) return true;
  }
  return false;
}

#endif

}  // namespace

#ifdef _WIN32

DeferredSignals::DeferredSignals(std::string finished)
    : finished_(std::move(finished)), active_(!g_takenByMainThread) {
  // g_depth++ yields the old value, so only the first of nested sections installs the handler.
  if (active_ && g_depth++ == 0) SetConsoleCtrlHandler(KeepInterrupt, TRUE);
}

DeferredSignals::~DeferredSignals() {
  if (!active_ || --g_depth != 0) return;
  SetConsoleCtrlHandler(KeepInterrupt, FALSE);
  // exchange also clears the flag, so a later section does not raise the same event again.
  if (!g_caught.exchange(false)) return;
  Say(finished_);
  std::raise(SIGINT);
}

DeferredSignals::Allowed::Allowed() : active_(!g_takenByMainThread) {
  if (!active_) return;
  // The old flag is saved so that nested Allowed objects restore it. An event caught earlier is
  // raised at once, since signals may now act.
  saved_ = g_allowed.exchange(true);
  if (g_caught.exchange(false)) std::raise(SIGINT);
}

DeferredSignals::Allowed::~Allowed() {
  if (active_) g_allowed = saved_;
}

#else

DeferredSignals::DeferredSignals(std::string finished)
    : finished_(std::move(finished)), active_(!g_takenByMainThread) {
  if (!active_) return;
  const sigset_t ending = EndingSignals();
  // In a nested section the saved mask already has the three blocked.
  pthread_sigmask(SIG_BLOCK, &ending, &saved_);
}

DeferredSignals::~DeferredSignals() {
  if (!active_) return;
  // Only the outermost section lets them through, and says so.
  bool stillBlocked = false;
  // An outer section saved a mask without them, so it may announce. An inner section's saved mask
  // holds them, so it says nothing and the signal stays blocked.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    stillBlocked = stillBlocked || sigismember(&saved_, signal);
  if (!stillBlocked && PendingSignalEnds()) Say(finished_);
  // Unblocking delivers a pending signal here, after the message has been written.
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

DeferredSignals::Allowed::Allowed() : active_(!g_takenByMainThread) {
  if (!active_) return;
  const sigset_t ending = EndingSignals();
  // A signal pending since the section began arrives as soon as it is unblocked.
  pthread_sigmask(SIG_UNBLOCK, &ending, &saved_);
}

DeferredSignals::Allowed::~Allowed() {
  if (active_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

#endif

void DeferredSignals::TakenByMainThread() { g_takenByMainThread = true; }
