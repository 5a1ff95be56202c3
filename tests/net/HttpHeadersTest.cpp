/*
 * Checks that FindHeader compares whole names without regard to case, returns the first of several
 * equal names, and gives no value for an absent one.
 */
#include <gtest/gtest.h>

#include "net/HttpHeaders.h"

namespace velkor {
namespace {

TEST(FindHeader, MatchesNamesWithoutRegardToCaseAndTakesTheFirst) {
  const HttpHeaders headers{
      {u"Content-Type", u"text/html"}, {u"Set-Cookie", u"a=1"}, {u"SET-COOKIE", u"b=2"}};
  EXPECT_EQ(FindHeader(headers, u"content-type"), u"text/html");
  EXPECT_EQ(FindHeader(headers, u"set-cookie"), u"a=1");
  EXPECT_FALSE(FindHeader(headers, u"Location").has_value());
  // A name that is merely the beginning of a header's name must not match.
  EXPECT_FALSE(FindHeader(headers, u"Content-Typ").has_value());
}

}  // namespace
}  // namespace velkor
