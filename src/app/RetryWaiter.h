#pragma once

#include <chrono>
#include <string>

namespace velkor {

// How the retrying page source waits before it asks again: the window and the
// command line serve their messages meanwhile, at least every second, and show
// why they wait; tests count the waits.
class RetryWaiter {
 public:
  virtual ~RetryWaiter() = default;

  // Waits for duration, saying why ("429", "Read timed out."); false when the
  // user stopped the run, before or during the wait, which then ends at once.
  // A stop signal may leave it as HarvestAbandoned.
  virtual bool Wait(std::chrono::milliseconds duration, const std::u16string& reason) = 0;
  // A server asked for a wait longer than the longest one: it is not waited for.
  virtual void Declined(std::chrono::seconds asked, const std::u16string& reason) = 0;
};

}  // namespace velkor
