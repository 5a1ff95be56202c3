#pragma once

#include <chrono>
#include <optional>
#include <random>
#include <string>

#include "app/Pace.h"
#include "app/RetrySettings.h"
#include "app/RetryWaiter.h"
#include "harvest/PageSource.h"
#include "net/FetchFailure.h"

namespace velkor {

// Asks again, after a wait, for a page whose fetch failed in a way that
// passes: a 429 or 503 waits as its "Retry-After" asks; without one, a 429,
// 502, 503 or 504 and a passing transport failure wait by the schedule of the
// settings. Every other failure leaves at once as it came. A page that still
// fails after the last send allowed, or whose "Retry-After" is longer than the
// longest wait, fails with a PassingFailure carrying the last failure's
// message; so does one whose wait the user stopped. It also keeps the pace
// after each entry that those 429s and 503s slow down.
class RetryingPageSource : public PageSource {
 public:
  RetryingPageSource(PageSource& pages, RetryWaiter& waiter, RetrySettings settings = {});

  FetchedPage Get(const std::u16string& url) override;
  void SetUserAgent(const std::u16string& userAgent) override { pages_.SetUserAgent(userAgent); }

  // The pause after the entry just handled: fixed, or longer while the server
  // is busy.
  std::chrono::milliseconds PauseAfterEntry(std::chrono::milliseconds fixed) {
    return pace_.AfterEntry(fixed);
  }

 private:
  // The wait before the next send, or none when the failure is final.
  std::optional<std::chrono::milliseconds> WaitAfter(const FetchFailure& failure, int sends,
                                                     const std::u16string& reason);
  std::chrono::milliseconds ScheduledWait(int sends);

  PageSource& pages_;
  RetryWaiter& waiter_;
  RetrySettings settings_;
  Pace pace_;
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace velkor
