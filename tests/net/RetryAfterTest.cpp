#include <gtest/gtest.h>

#include "net/CookieDate.h"
#include "net/RetryAfter.h"

namespace velkor {
namespace {

using namespace std::chrono_literals;

TEST(RetryAfter, ReadsSecondsOrADateAgainstTheResponsesDate) {
  const std::chrono::sys_seconds now = *ParseCookieDate(u"Sun, 06 Nov 1994 08:49:37 GMT");
  const struct {
    HttpHeaders Headers;
    std::optional<std::chrono::seconds> Wait;
  } cases[] = {
      {{{u"Retry-After", u"120"}}, 120s},
      {{{u"retry-after", u" 7 "}}, 7s},
      {{{u"Retry-After", u"0"}}, 0s},
      {{{u"Retry-After", u"99999999999"}}, 9'999'999'999s},
      {{{u"Retry-After", u"Sun, 06 Nov 1994 08:49:47 GMT"}}, 10s},
      {{{u"Date", u"Sun, 06 Nov 1994 08:00:00 GMT"},
        {u"Retry-After", u"Sun, 06 Nov 1994 08:01:00 GMT"}},
       60s},
      {{{u"Date", u"not a date"}, {u"Retry-After", u"Sun, 06 Nov 1994 08:49:40 GMT"}}, 3s},
      {{{u"Retry-After", u"Sun Nov  6 08:49:57 1994"}}, 20s},
      {{{u"Retry-After", u"Sun, 06 Nov 1994 08:00:00 GMT"}}, 0s},
      {{{u"Retry-After", u"-5"}}, std::nullopt},
      {{{u"Retry-After", u"1.5"}}, std::nullopt},
      {{{u"Retry-After", u"soon"}}, std::nullopt},
      {{{u"Retry-After", u""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Headers.empty()
                     ? "none"
                     : std::string(c.Headers.back().Value.begin(), c.Headers.back().Value.end()));
    EXPECT_EQ(RetryAfter(c.Headers, now), c.Wait);
  }
}

}  // namespace
}  // namespace velkor
