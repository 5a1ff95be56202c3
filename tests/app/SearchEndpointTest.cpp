/*
 * Checks the validation of a search endpoint given as text. SearchEndpointProblem returns nothing
 * for an acceptable endpoint and otherwise one message, so the first test looks only at whether
 * there is a message and the second at its wording.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/SearchEndpoint.h"

namespace velkor {
namespace {

// The scheme must be lower case, an IPv6 host needs both brackets with something between them, and
// a port, if its colon is there, must be 1 to 65535: 65535 passes, 0 and 65536 do not. Even a lone
// trailing slash is refused.
TEST(SearchEndpoint, TakesSchemeHostAndPortAndNothingElse) {
  const struct {
    const char* url;
    bool accepted;
  } cases[] = {
      {"https://shopsearch.taobao.com", true},
      {"http://127.0.0.1:8931", true},
      {"http://localhost", true},
      {"http://[::1]:8080", true},
      {"http://a-b.example:1", true},
      {"http://x:65535", true},
      {"http://127.0.0.1:8931/", false},
      {"https://shopsearch.taobao.com/search", false},
      {"http://x?q=1", false},
      {"http://x#top", false},
      {"http://user@x", false},
      {"ftp://x", false},
      {"HTTP://x", false},
      {"//x", false},
      {"x:80", false},
      {"http://", false},
      {"http://:80", false},
      {"http://.x", false},
      {"http://x:", false},
      {"http://x:0", false},
      {"http://x:65536", false},
      {"http://x:123456", false},
      {"http://x:8o", false},
      {"http://[::1", false},
      {"http://[]", false},
      {"http://x y", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchEndpointProblem(c.url) == std::nullopt, c.accepted) << c.url;
  }
}

TEST(SearchEndpoint, SaysWhatIsWrong) {
  EXPECT_EQ(SearchEndpointProblem("ftp://x"),
            "the search endpoint must start with http:// or https://");
  EXPECT_EQ(SearchEndpointProblem("http://x:0"),
            "the search endpoint's port must be a number from 1 to 65535");
  EXPECT_EQ(SearchEndpointProblem("http://x/"),
            "the search endpoint must end after the host and port, without a trailing \"/\"");
  // This text has both an empty host and a trailing slash; the host is the problem reported.
  EXPECT_EQ(SearchEndpointProblem("http:///"), "the search endpoint has no valid host");
}

}  // namespace
}  // namespace velkor
