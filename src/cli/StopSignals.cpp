#include "cli/StopSignals.h"

#include <atomic>

#include "platform/StopRequests.h"

namespace velkor {

namespace {

// Lock-free, so that a signal handler and, on Windows, the console's own
// thread may set it.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal) {
  if (stopSignal.load() != 0)
    EndProcessNow(128 + signal);
  stopSignal.store(signal);
}

}  // namespace

void CatchStopSignals() {
  CatchStopRequests(OnStopSignal);
}

int StopSignal() {
  return stopSignal.load();
}

}  // namespace velkor
