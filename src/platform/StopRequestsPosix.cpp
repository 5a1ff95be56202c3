/*
 * Installs one handler for both stop signals, and ends the process with _exit, which is
 * async-signal-safe and so may be called from that handler.
 */
#include <signal.h>
#include <unistd.h>

#include "platform/StopRequests.h"

namespace velkor {

void CatchStopRequests(void (*onStop)(int request)) {
  static_assert(SIGINT == kInterruptRequest && SIGTERM == kTerminateRequest);
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void EndProcessNow(int status) {
  _exit(status);
}

}  // namespace velkor
