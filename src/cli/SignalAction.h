#pragma once

#include <signal.h>

#include <csignal>

namespace orvelle::cli {

// A signal's handling while this lives; the handling before comes back with its end.
class ScopedSignalAction {
 public:
  ScopedSignalAction(int signal, void (*handler)(int), int flags = 0) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &previous_);
  }
  ~ScopedSignalAction() { sigaction(signal_, &previous_, nullptr); }
  ScopedSignalAction(const ScopedSignalAction&) = delete;
  ScopedSignalAction& operator=(const ScopedSignalAction&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

// Ctrl-C while this lives: the first is noted for the command to stop at its next look, a second
// ends the program as it always would.
class InterruptWatch {
 public:
  InterruptWatch() : guard_(SIGINT, OnInterrupt, SA_RESETHAND) {}
  static bool Requested() { return interrupted_ != 0; }

 private:
  static void OnInterrupt(int) { interrupted_ = 1; }

  // Cleared before the handler goes in.
  struct Clear {
    Clear() { interrupted_ = 0; }
  } clear_;
  static inline volatile std::sig_atomic_t interrupted_ = 0;
  ScopedSignalAction guard_;
};

}  // namespace orvelle::cli
