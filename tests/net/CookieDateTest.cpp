/*
 * Feeds cookie date texts to ParseCookieDate and expects either a known moment or a refusal. The
 * table test sends each accepted moment back through FormatCookieDate, so it relies on both
 * functions agreeing. The second test compares time points directly and uses inputs of 100,000
 * characters and more.
 */
#include <gtest/gtest.h>

#include "net/CookieDate.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

using namespace std::chrono;

struct DateRow {
  std::u16string Text;
  // As FormatCookieDate writes it; empty when the text must be rejected.
  std::u16string Expected;
};

TEST(CookieDateTest, ReadsTheFieldsInAnyOrderAndChecksTheirRanges) {
  // Two-digit years split between 69 and 70: 69 gives 2069, 70 gives 1970 and 94 gives 1994. The
  // day must exist in its month, so 29 Feb passes in 2024 and fails in 2023.
  const std::vector<DateRow> rows = {
      {u"Sun, 06 Nov 1994 08:49:37 GMT", u"Sun, 06 Nov 1994 08:49:37 GMT"},
      {u"Sunday, 06-Nov-94 08:49:37 GMT", u"Sun, 06 Nov 1994 08:49:37 GMT"},
      {u"Sun Nov  6 08:49:37 1994", u"Sun, 06 Nov 1994 08:49:37 GMT"},
      {u"29 Feb 2024 00:00:00", u"Thu, 29 Feb 2024 00:00:00 GMT"},
      {u"29 Feb 2023 00:00:00", u""},
      {u"31 Apr 2023 00:00:00", u""},
      {u"0 Jan 2023 00:00:00", u""},
      {u"32 Jan 2023 00:00:00", u""},
      {u"1 Jan 69 00:00:00", u"Tue, 01 Jan 2069 00:00:00 GMT"},
      {u"1 Jan 70 00:00:00", u"Thu, 01 Jan 1970 00:00:00 GMT"},
      {u"1 Jan 1600 00:00:00", u""},
      {u"1 Jan 1601 00:00:00", u"Mon, 01 Jan 1601 00:00:00 GMT"},
      {u"31 Dec 9999 23:59:59", u"Fri, 31 Dec 9999 23:59:59 GMT"},
      {u"1 Jan 2000 24:00:00", u""},
      {u"1 Jan 2000 23:60:00", u""},
      {u"1 Jan 2000 23:59:60", u""},
      {u"1 Jan 2000 1:2:3", u"Sat, 01 Jan 2000 01:02:03 GMT"},
      {u"1 Jan 2000 001:02:03", u""},
      {u"1 Jan 2000", u""},
      {u"Jan 2000 10:00:00", u""},
      {u"1 2000 10:00:00", u""},
      {u"1 Jan 10:00:00", u""},
      {u"", u""},
  };
  for (const DateRow& row : rows) {
    const std::optional<sys_seconds> parsed = ParseCookieDate(row.Text);
    // A refused text turns into the empty string here, so one comparison covers both kinds of row.
    EXPECT_EQ(ToUtf8(parsed ? FormatCookieDate(*parsed) : u""), ToUtf8(row.Expected))
        << ToUtf8(row.Text);
  }
}

TEST(CookieDateTest, HugeNumbersAndLongTextsAreRejectedOrSkipped) {
  // Put in place of the year, the day or the hour, this run leaves that field missing and the date
  // fails; beside a complete date it changes nothing.
  const std::u16string digits(100'000, u'9');
  EXPECT_FALSE(ParseCookieDate(u"1 Jan " + digits + u" 10:00:00"));
  EXPECT_FALSE(ParseCookieDate(digits + u" Jan 2000 10:00:00"));
  EXPECT_FALSE(ParseCookieDate(u"1 Jan 2000 " + digits + u":00:00"));
  EXPECT_EQ(ParseCookieDate(digits + u" 1 Jan 2000 10:00:00 " + digits),
            sys_days{2000y / January / 1} + 10h)
      << "a number too long for any field is no field";
  std::u16string noise;
  for (int i = 0; i < 50'000; ++i)
    noise += u"x ";
  EXPECT_EQ(ParseCookieDate(u"1 Jan 2000 10:00:00 " + noise), sys_days{2000y / January / 1} + 10h);
}

}  // namespace
}  // namespace velkor
