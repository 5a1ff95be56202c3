/*
 * Keeps the first stop signal in a flag that StopSignal reads.
 */
#include "cli/StopSignals.h"

#include <signal.h>
#include <unistd.h>

namespace velkor {

namespace {

volatile sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
  // _exit may be called in a signal handler; exit may not, since it runs cleanup code.
  if (stopSignal != 0)
    _exit(128 + signal);
  stopSignal = signal;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
  return stopSignal;
}

}  // namespace velkor
