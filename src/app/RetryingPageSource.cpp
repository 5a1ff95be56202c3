/*
 * Wraps another page source and sends a request again when it failed in a way that passes, waiting
 * through the RetryWaiter in between. Get runs the loop; WaitAfter decides whether to go on and
 * for how long, taking the server's "Retry-After" before the schedule. A failure that does not
 * pass is rethrown as it came, while one given up on leaves as PassingFailure. Each 429 or 503
 * also marks pace_, even if no repeat follows.
 */
#include "app/RetryingPageSource.h"

#include <algorithm>
#include <utility>

#include "harvest/PassingFailure.h"
#include "net/RetryAfter.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {

constexpr int kTooManyRequests = 429;
constexpr int kBadGateway = 502;
constexpr int kServiceUnavailable = 503;
constexpr int kGatewayTimeout = 504;

// A failure without a status equals neither number, so it gives false.
bool AsksToComeBack(std::optional<int> status) {
  return status == kTooManyRequests || status == kServiceUnavailable;
}

bool Passes(const FetchFailure& failure) {
  const std::optional<int> status = failure.StatusCode();
  return failure.FailureTransience() == Transience::Passing || AsksToComeBack(status) ||
         status == kBadGateway || status == kGatewayTimeout;
}

// "503", or the text of a socket error without its number.
std::u16string ReasonOf(const FetchFailure& failure) {
  if (failure.StatusCode())
    return DecimalText(*failure.StatusCode());
  const std::u16string& message = failure.Message();
  // Only the last line is kept: "A", CR LF, "B" gives "B".
  const std::size_t lineEnd = message.rfind(u"\r\n");
  return lineEnd == std::u16string::npos ? message : message.substr(lineEnd + 2);
}

}  // namespace

RetryingPageSource::RetryingPageSource(PageSource& pages, RetryWaiter& waiter,
                                       RetrySettings settings)
    : pages_(pages),
      waiter_(waiter),
      settings_(std::move(settings)),
      pace_(settings_.MostPause, settings_.CalmEntries) {}

FetchedPage RetryingPageSource::Get(const std::u16string& url) {
  for (int sends = 1;; ++sends) {
    try {
      return pages_.Get(url);
    } catch (const FetchFailure& failure) {
      if (AsksToComeBack(failure.StatusCode()))
        pace_.Throttled();
      if (!Passes(failure))
        throw;
      const std::u16string reason = ReasonOf(failure);
      const std::optional<std::chrono::milliseconds> wait = WaitAfter(failure, sends, reason);
      // A wait the user stopped ends the same way as running out of repeats.
      if (!wait || !waiter_.Wait(*wait, reason))
        throw PassingFailure(failure.Message());
    }
  }
}

std::optional<std::chrono::milliseconds> RetryingPageSource::WaitAfter(
    const FetchFailure& failure, int sends, const std::u16string& reason) {
  const std::optional<std::chrono::seconds> asked =
      AsksToComeBack(failure.StatusCode()) ? RetryAfter(failure.Headers(), settings_.Now())
                                           : std::nullopt;
  // Comes before the count of sends, so the waiter hears of an overlong wait even after the last
  // send.
  if (asked && *asked > settings_.MaxWait) {
    waiter_.Declined(*asked, reason);
    return std::nullopt;
  }
  // sends counts requests already made: with MostSends at 5, the fifth failure gives up after four
  // waits.
  if (sends >= settings_.MostSends)
    return std::nullopt;
  if (asked)
    return std::chrono::milliseconds(*asked);
  return ScheduledWait(sends);
}

// Full jitter, between half the scheduled wait and all of it, so that many
// clients turned away at once do not all come back at once.
std::chrono::milliseconds RetryingPageSource::ScheduledWait(int sends) {
  if (settings_.Waits.empty())
    return std::chrono::milliseconds(0);
  // With four waits, sends 1 takes index 0 and sends 6 takes min(6, 4) - 1 = 3, the last. An empty
  // list would wrap around here, hence the return above.
  const std::size_t index = std::min(static_cast<std::size_t>(sends), settings_.Waits.size()) - 1;
  const std::chrono::milliseconds wait = std::min(settings_.Waits[index], settings_.MaxWait);
  // Both ends can be drawn: 15 s gives 7500 to 15000 ms. An odd count rounds the lower end up, 5
  // giving 3 to 5.
  std::uniform_int_distribution<std::int64_t> draw(wait.count() - wait.count() / 2, wait.count());
  return std::chrono::milliseconds(draw(random_));
}

}  // namespace velkor
