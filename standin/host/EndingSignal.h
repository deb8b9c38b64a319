// The last step of a handler for a signal that ends the process (POSIX only).
#pragma once

#include <csignal>
#include <pthread.h>

// Gives the signal its default action and raises it again, so that the process ends by this
// signal and its parent (a shell, tools/run-check) sees why.
inline void RaiseWithDefaultAction(int Signal) {
  struct sigaction Action {};
  Action.sa_handler = SIG_DFL;
  sigemptyset(&Action.sa_mask);
  ::sigaction(Signal, &Action, nullptr);
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, Signal);
  ::pthread_sigmask(SIG_UNBLOCK, &Set, nullptr);
  ::raise(Signal);
}
