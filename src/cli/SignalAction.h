#pragma once

#include <signal.h>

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

}  // namespace orvelle::cli
