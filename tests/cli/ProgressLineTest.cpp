#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>

#include "cli/ProgressLine.h"

namespace velkor::test {
namespace {

using namespace std::chrono_literals;

// The largest page count over two keywords: keywords times pages is beyond an int.
TEST(ProgressLineTest, PageCountsBeyondAnIntAddUp) {
  const RunProgress progress{.Keywords = 2,
                             .PagesPerKeyword = INT_MAX,
                             .PagesStarted = std::int64_t{INT_MAX} + 1,
                             .EntriesOnPage = 10,
                             .EntriesToHandle = 20,
                             .Keyword = u"b",
                             .Rows = 7,
                             .Elapsed = 0s};
  EXPECT_EQ(ProgressLine(progress),
            "[############------------]  50%  keyword 2/2 b  page 1/2147483647  7 rows  00:00"
            "  00:00 left");
  EXPECT_EQ(SummaryLine(progress, true),
            "Stopped: 7 rows from 2147483648 of 4294967294 results pages in 00:00");
}

// A page is done once the entries that the run handles on it are: five of
// five is the whole page, whatever a full page holds.
TEST(ProgressLineTest, ThePageInHandCountsByTheEntriesHandledOnIt) {
  RunProgress progress{.Keywords = 1,
                       .PagesPerKeyword = 2,
                       .PagesStarted = 1,
                       .EntriesOnPage = 5,
                       .EntriesToHandle = 5,
                       .Keyword = u"a",
                       .Rows = 5,
                       .Elapsed = 10s};
  EXPECT_EQ(ProgressLine(progress),
            "[############------------]  50%  keyword 1/1 a  page 1/2  5 rows  00:10  00:10 left");
  progress.EntriesOnPage = 2;
  progress.EntriesToHandle = 8;
  EXPECT_EQ(ProgressLine(progress),
            "[###---------------------]  12%  keyword 1/1 a  page 1/2  5 rows  00:10  01:10 left");
}

TEST(ProgressLineTest, TheKeywordIsShownPrintable) {
  const RunProgress progress{.Keywords = 1,
                             .PagesPerKeyword = 1,
                             .PagesStarted = 1,
                             .EntriesOnPage = 0,
                             .EntriesToHandle = 0,
                             .Keyword = u"\x1b]0;x\x07",
                             .Rows = 0,
                             .Elapsed = 0s};
  EXPECT_EQ(
      ProgressLine(progress),
      "[------------------------]   0%  keyword 1/1 \uFFFD]0;x\uFFFD  page 1/1  0 rows  00:00");
}

TEST(ProgressLineTest, AWaitingWorkerShowsWhatForAndHowLong) {
  // 754 seconds are 12 * 60 + 34, shown as 12:34; the trailing carriage return must be replaced
  // too.
  EXPECT_EQ(WaitingLine(u"Waiting for 2 results pages\r", 754s),
            "Waiting for 2 results pages\uFFFD  12:34");
}

// A request that waits to be asked again says for how long and why, and
// counts down the whole seconds left; a server's text is shown printable.
TEST(ProgressLineTest, AWaitBeforeAskingAgainShowsItsLengthReasonAndTimeLeft) {
  EXPECT_EQ(RetryWaitText(15s, u"503"), u"Waiting 15 s before asking again (503)");
  EXPECT_EQ(RetryWaitText(250ms, u"Read timed out."),
            u"Waiting 0.25 s before asking again (Read timed out.)");
  EXPECT_EQ(RetryWaitLine(RetryWaitText(15s, u"429"), 11200ms),
            "Waiting 15 s before asking again (429), 12 s left");
  EXPECT_EQ(RetryWaitLine(u"Waiting\x1b[2J", -5ms), "Waiting\uFFFD[2J, 0 s left");
}

}  // namespace
}  // namespace velkor::test
