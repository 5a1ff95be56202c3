#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "../net/FetcherTestSupport.h"
#include "app/FetcherPageSource.h"
#include "app/RetryingPageSource.h"
#include "harvest/HarvestAbandoned.h"
#include "harvest/PassingFailure.h"
#include "net/CookieDate.h"
#include "net/HostAddress.h"
#include "support/LoopbackPort.h"
#include "support/ScriptedServer.h"

namespace velkor::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts the waits instead of waiting; the test decides when the user stops.
class CountingWaiter : public RetryWaiter {
 public:
  bool Wait(std::chrono::milliseconds duration, const std::u16string& reason) override {
    waits.push_back(duration);
    reasons.push_back(reason);
    if (onWait)
      onWait();
    return waits.size() < stopAtWait;
  }
  void Declined(std::chrono::seconds asked, const std::u16string& reason) override {
    declined.push_back(asked);
    reasons.push_back(reason);
  }

  std::vector<std::chrono::milliseconds> waits;
  std::vector<std::chrono::seconds> declined;
  std::vector<std::u16string> reasons;
  std::size_t stopAtWait = static_cast<std::size_t>(-1);
  std::function<void()> onWait;
};

// The answer to each request in turn, the last one for every later request;
// each connection serves requests until the client closes it.
ScriptedServer::Script Answers(std::vector<ScriptedServer::Script> answers) {
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  return [answers = std::move(answers), next](ScriptedConnection& c) {
    while (c.ReadRequest()) {
      const std::size_t n = std::min<std::size_t>((*next)++, answers.size() - 1);
      answers[n](c);
    }
  };
}

ScriptedServer::Script Send(std::string response) {
  return [response = std::move(response)](ScriptedConnection& c) { c.Send(response); };
}

const std::string kPage = HttpResponse("HTTP/1.1 200 OK", {}, "the page");

RetrySettings ShortSettings() {
  RetrySettings settings;
  settings.Waits = {100ms, 200ms, 400ms, 800ms};
  return settings;
}

// One fetcher, its page source and the retrying source over them.
struct Fetching {
  explicit Fetching(RetrySettings settings = ShortSettings(),
                    FetcherSettings fetcher = TestSettings())
      : fetcher_(std::move(fetcher)), retrying_(pages_, waiter_, std::move(settings)) {}

  std::u16string Get(const std::string& url) { return retrying_.Get(Utf16(url)).Text; }

  PageFetcher fetcher_;
  FetcherPageSource pages_{fetcher_};
  CountingWaiter waiter_;
  RetryingPageSource retrying_;
};

template <typename Failure>
std::u16string MessageOfFailed(Fetching& fetching, const std::string& url) {
  try {
    fetching.Get(url);
  } catch (const Failure& failure) {
    return failure.Message();
  }
  ADD_FAILURE() << "no such failure";
  return {};
}

// A "come back later" with a "Retry-After" is waited for exactly as asked, as
// seconds or as a date measured from the response's own "Date", or from now
// without one; then the same request goes out again.
TEST(RetryingPageSource, WaitsAsRetryAfterAsksThenAsksAgain) {
  const auto now = *ParseCookieDate(u"Sun, 06 Nov 1994 08:49:37 GMT");
  const struct {
    const char* What;
    std::vector<std::string> Headers;
    std::chrono::milliseconds Wait;
  } cases[] = {
      {"seconds", {"Retry-After: 2"}, 2s},
      {"none at all", {"Retry-After: 0"}, 0s},
      {"a date after the response's Date",
       {"Date: Sun, 06 Nov 1994 08:50:00 GMT", "Retry-After: Sun, 06 Nov 1994 08:50:07 GMT"},
       7s},
      {"a date in the cookie form", {"Retry-After: Sunday, 06-Nov-94 08:49:40 GMT"}, 3s},
      {"a date already past", {"Retry-After: Sun, 06 Nov 1994 08:00:00 GMT"}, 0s},
  };
  for (const char* status :
       {"HTTP/1.1 429 Too Many Requests", "HTTP/1.1 503 Service Unavailable"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(status) + ": " + c.What);
      ScriptedServer server(Answers({Send(HttpResponse(status, c.Headers)), Send(kPage)}));
      RetrySettings settings = ShortSettings();
      settings.Now = [now] { return now; };
      Fetching fetching(settings);
      EXPECT_EQ(fetching.Get(server.Url("/page")), u"the page");
      EXPECT_THAT(fetching.waiter_.waits, ElementsAre(c.Wait));
      EXPECT_THAT(fetching.waiter_.reasons,
                  ElementsAre(Utf16(std::string_view(status).substr(9, 3))));
      EXPECT_EQ(server.Requests().size(), 2u);
      EXPECT_EQ(server.Requests()[0], server.Requests()[1]) << "the same request again";
    }
  }
}

// A wait longer than the longest one is not waited for: the fetch fails at
// once with the status line, and the waiter is told what was asked.
TEST(RetryingPageSource, ARetryAfterOverTheLongestWaitFailsAtOnce) {
  for (const char* retryAfter : {"Retry-After: 601", "Retry-After: 99999999999999999999"}) {
    SCOPED_TRACE(retryAfter);
    ScriptedServer server(Answers(
        {Send(HttpResponse("HTTP/1.1 503 Service Unavailable", {retryAfter})), Send(kPage)}));
    RetrySettings settings = ShortSettings();
    settings.MaxWait = 600s;
    Fetching fetching(settings);
    EXPECT_EQ(MessageOfFailed<PassingFailure>(fetching, server.Url()),
              u"HTTP/1.1 503 Service Unavailable");
    EXPECT_THAT(fetching.waiter_.waits, IsEmpty());
    ASSERT_EQ(fetching.waiter_.declined.size(), 1u);
    EXPECT_GT(fetching.waiter_.declined[0], 600s);
    EXPECT_EQ(server.Requests().size(), 1u);
  }
}

// Without "Retry-After", a busy or broken gateway is asked again after each
// wait of the schedule, drawn between half of it and all of it; the fifth
// failure is the last, and its message is the fetch's.
TEST(RetryingPageSource, WithoutRetryAfterFollowsTheScheduleAndSendsAtMostFiveTimes) {
  for (const char* status : {"HTTP/1.1 429 Too Many Requests", "HTTP/1.1 502 Bad Gateway",
                             "HTTP/1.1 503 Service Unavailable", "HTTP/1.1 504 Gateway Timeout"}) {
    SCOPED_TRACE(status);
    ScriptedServer server(Answers({Send(HttpResponse(status))}));
    Fetching fetching;
    EXPECT_EQ(MessageOfFailed<PassingFailure>(fetching, server.Url()), Utf16(status));
    EXPECT_EQ(server.Requests().size(), 5u);
    const std::vector<std::chrono::milliseconds> schedule = ShortSettings().Waits;
    ASSERT_EQ(fetching.waiter_.waits.size(), schedule.size());
    for (std::size_t i = 0; i < schedule.size(); ++i) {
      EXPECT_GE(fetching.waiter_.waits[i], schedule[i] / 2) << i;
      EXPECT_LE(fetching.waiter_.waits[i], schedule[i]) << i;
    }
  }
}

// The draw really is random, and a schedule shorter than the repeats stands
// for the later ones with its last wait, cut to the longest wait.
TEST(RetryingPageSource, JittersEachWaitAndRepeatsTheLastOfAShortSchedule) {
  ScriptedServer server(Answers({Send(HttpResponse("HTTP/1.1 502 Bad Gateway"))}));
  RetrySettings settings;
  settings.Waits = {1000ms, 30000ms};
  settings.MaxWait = 20s;
  Fetching fetching(settings);
  std::vector<std::chrono::milliseconds> waits;
  for (int fetch = 0; fetch < 10; ++fetch) {
    MessageOfFailed<PassingFailure>(fetching, server.Url());
    waits.insert(waits.end(), fetching.waiter_.waits.begin(), fetching.waiter_.waits.end());
    ASSERT_EQ(fetching.waiter_.waits.size(), 4u);
    EXPECT_LE(fetching.waiter_.waits[0], 1000ms);
    for (std::size_t i = 1; i < 4; ++i) {
      EXPECT_GE(fetching.waiter_.waits[i], 10s);
      EXPECT_LE(fetching.waiter_.waits[i], 20s);
    }
    fetching.waiter_.waits.clear();
  }
  std::sort(waits.begin(), waits.end());
  EXPECT_GT(std::unique(waits.begin(), waits.end()) - waits.begin(), 10) << "drawn, not fixed";
}

// The transport failures that pass are asked again; each says why it waits.
TEST(RetryingPageSource, AsksAgainAfterEachTransportFailureThatPasses) {
  const int closedPort = UnusedLoopbackPort();
#ifndef _WIN32
  // A Windows server under Wine cannot reset a connection: it ends gracefully.
  ScriptedServer resetting(Answers({[](ScriptedConnection& c) { c.Reset(); }, Send(kPage)}));
#endif
  ScriptedServer stalling(Answers({[](ScriptedConnection& c) { c.AwaitClose(5s); }, Send(kPage)}));
  int resolutions = 0;
  FetcherSettings busyNameServer = TestSettings();
  busyNameServer.Resolver = [&](const std::string& host) {
    if (++resolutions == 1)
      HostNotFoundForNow();
    return ResolveTestNames(host);
  };
  ScriptedServer named(Answers({Send(kPage)}));
  FetcherSettings shortReadTimeOut = TestSettings();
  shortReadTimeOut.ReadTimeout = 300ms;

  {
    SCOPED_TRACE("refused");
    Fetching fetching;
    EXPECT_EQ(MessageOfFailed<PassingFailure>(
                  fetching, "http://127.0.0.1:" + std::to_string(closedPort) + "/"),
              u"Socket Error # 10061\r\nConnection refused.");
    EXPECT_EQ(fetching.waiter_.waits.size(), 4u);
    EXPECT_EQ(fetching.waiter_.reasons[0], u"Connection refused.");
  }
  const struct {
    const char* What;
    std::string Url;
    FetcherSettings Settings;
    std::u16string Reason;
  } cases[] = {
#ifndef _WIN32
      {"reset", resetting.Url(), TestSettings(), u"Connection reset by peer."},
#endif
      {"name server busy", "http://shop.test:" + std::to_string(named.Port()) + "/", busyNameServer,
       u"Non-authoritative host not found."},
      {"read time-out", stalling.Url(), shortReadTimeOut, u"Read timed out."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Fetching fetching(ShortSettings(), c.Settings);
    EXPECT_EQ(fetching.Get(c.Url), u"the page");
    EXPECT_THAT(fetching.waiter_.reasons, ElementsAre(c.Reason));
  }
}

// The total time-out, a body too large, a missing page and any other failure
// fail at once, as the fetcher raised them.
TEST(RetryingPageSource, OtherFailuresFailAtOnce) {
  FetcherSettings shortTotal = TestSettings();
  shortTotal.TotalTimeout = 500ms;
  FetcherSettings smallBodies = TestSettings();
  smallBodies.MaxBodyBytes = 4;
  const struct {
    const char* What;
    ScriptedServer::Script Answer;
    FetcherSettings Settings;
    std::u16string Message;
  } cases[] = {
      {"total time-out",
       [](ScriptedConnection& c) {
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
         c.Trickle(std::string(100, 'x'), 1, 50ms);
       },
       shortTotal, u"Read timed out."},
      {"too large", Send(kPage), smallBodies, u"Response too large."},
      {"gone", Send(HttpResponse("HTTP/1.1 404 Not Found")), TestSettings(),
       u"HTTP/1.1 404 Not Found"},
      {"forbidden, with Retry-After",
       Send(HttpResponse("HTTP/1.1 403 Forbidden", {"Retry-After: 1"})), TestSettings(),
       u"HTTP/1.1 403 Forbidden"},
      {"a server error", Send(HttpResponse("HTTP/1.1 500 Internal Server Error")), TestSettings(),
       u"HTTP/1.1 500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ScriptedServer server(Answers({c.Answer, Send(kPage)}));
    Fetching fetching(ShortSettings(), c.Settings);
    try {
      fetching.Get(server.Url());
      ADD_FAILURE() << "no failure";
    } catch (const PassingFailure&) {
      ADD_FAILURE() << "taken for one that passes";
    } catch (const FetchFailure& failure) {
      EXPECT_EQ(failure.Message(), c.Message);
    }
    EXPECT_THAT(fetching.waiter_.waits, IsEmpty());
    EXPECT_EQ(server.Requests().size(), 1u);
  }
}

// A stopped wait fails the fetch with the failure it waited after; a stop
// signal leaves through the waiter as it came.
TEST(RetryingPageSource, AStoppedWaitEndsTheFetch) {
  ScriptedServer server(Answers({Send(HttpResponse("HTTP/1.1 503 Service Unavailable"))}));
  {
    Fetching fetching;
    fetching.waiter_.stopAtWait = 2;
    EXPECT_EQ(MessageOfFailed<PassingFailure>(fetching, server.Url()),
              u"HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(fetching.waiter_.waits.size(), 2u);
    EXPECT_EQ(server.Requests().size(), 2u);
  }
  Fetching fetching;
  fetching.waiter_.onWait = [] { throw HarvestAbandoned(); };
  EXPECT_THROW(fetching.Get(server.Url()), HarvestAbandoned);
  EXPECT_EQ(server.Requests().size(), 3u);
}

// After a 429 or a 503 the pause after each entry doubles, up to its most;
// after 20 calm entries in a row it halves, never below the fixed pause.
TEST(RetryingPageSource, ThePauseGrowsWhenTheServerIsBusyAndShrinksWhenItIsCalm) {
  std::vector<ScriptedServer::Script> busyThenPage;
  for (int entry = 0; entry < 7; ++entry) {
    busyThenPage.push_back(
        Send(HttpResponse("HTTP/1.1 429 Too Many Requests", {"Retry-After: 0"})));
    busyThenPage.push_back(Send(kPage));
  }
  ScriptedServer server(Answers(busyThenPage));
  Fetching fetching;
  const auto pause = [&] { return fetching.retrying_.PauseAfterEntry(200ms); };
  EXPECT_EQ(pause(), 200ms) << "no faster and no slower than the fixed pause at first";
  std::vector<std::chrono::milliseconds> busy;
  for (int entry = 0; entry < 7; ++entry) {
    fetching.Get(server.Url());
    busy.push_back(pause());
  }
  EXPECT_THAT(busy, ElementsAre(400ms, 800ms, 1600ms, 3200ms, 6400ms, 10000ms, 10000ms));
  std::vector<std::chrono::milliseconds> calm;
  for (int entry = 1; entry <= 200; ++entry) {
    const std::chrono::milliseconds after = pause();
    if (entry % 20 == 0) {
      calm.push_back(after);
    } else if (entry % 20 == 19) {
      EXPECT_EQ(after, calm.empty() ? 10000ms : calm.back()) << "steady within a run of 20";
    }
  }
  EXPECT_THAT(calm,
              ElementsAre(5000ms, 2500ms, 1250ms, 625ms, 312ms, 200ms, 200ms, 200ms, 200ms, 200ms));
}

}  // namespace
}  // namespace velkor::test
