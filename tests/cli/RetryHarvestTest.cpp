#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HarvestCommand.h"
#include "JournalHarvestTest.h"
#include "Program.h"
#include "support/StandInMarketplace.h"
#include "support/TextLines.h"

namespace velkor::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kUnavailableLine[] =
    "velkor-harvest: completed, except 1 shops whose pages could not be fetched for now";

// velkor-harvest against a marketplace that turns requests away for a while:
// waits, repeats, and nothing lost with a journal.
class RetryHarvestTest : public JournalHarvestTest {
 protected:
  // The targets requested since the first `since` of the log.
  static std::vector<std::string> TargetsSince(const StandInMarketplace& marketplace,
                                               std::size_t since) {
    const std::vector<std::string> targets = marketplace.Targets();
    return {targets.begin() + static_cast<std::ptrdiff_t>(since), targets.end()};
  }
};

// A shop page that answers 503 on every try leaves its entry for the next run:
// the first run ends with 4, the page stays unfinished, and the same command
// again asks for that results page and that shop only, and writes what an
// untroubled run writes.
TEST_F(RetryHarvestTest, AShopPageThatStaysUnavailableIsFetchedByTheNextRunOfTheJournal) {
  StandInMarketplace::Options options = Market();
  const StandInMarketplace::ShopPlace failing{u"女装", 1, 1};
  options.unavailableShop = failing;
  StandInMarketplace marketplace(options);
  const std::vector<std::string> command =
      HarvestCommand(marketplace, {"--pages", "2", "--journal", kJournal, "--retry-waits", "0.01",
                                   "--output", "rows.csv", "女装|T恤"});
  ASSERT_EQ(RunToEnd(command), 4) << lastError_;
  EXPECT_THAT(Lines(lastError_), Contains(std::string(kUnavailableLine) +
                                          "; the same command run again fetches them"));
  const std::string shop = marketplace.ShopTarget(failing);
  ASSERT_FALSE(shop.empty());
  EXPECT_EQ(Counted(marketplace.Targets()).at(shop), 5) << "the first request and four repeats";
  EXPECT_THAT(Query("SELECT min(EntryNumber) FROM HandledEntries WHERE KeywordIndex = 0 AND "
                    "PageIndex = 1"),
              ElementsAre("2"))
      << "every entry of the page kept but the first";
  EXPECT_THAT(Query("SELECT KeywordIndex || ',' || PageIndex FROM FinishedPages"),
              Not(Contains("0,1")));
  EXPECT_THAT(Query("SELECT count(*) FROM FinishedPages"), ElementsAre("3"));

  marketplace.SetUnavailableShop(std::nullopt);
  const std::size_t firstRun = marketplace.Targets().size();
  ASSERT_EQ(RunToEnd(command), 0) << lastError_;
  const std::vector<std::string> secondRun = TargetsSince(marketplace, firstRun);
  ASSERT_EQ(secondRun.size(), 2u);
  EXPECT_TRUE(secondRun[0].starts_with("/search?")) << secondRun[0];
  EXPECT_THAT(secondRun[0], HasSubstr("&s=20"));
  EXPECT_EQ(secondRun[1], shop);
  EXPECT_THAT(Query("SELECT count(*) FROM FinishedPages"), ElementsAre("4"));

  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "2", "--output", "once.csv", "女装|T恤"})),
      0)
      << lastError_;
  EXPECT_EQ(Bytes("rows.csv"), Bytes("once.csv"));

  // The second run's row lies among the first run's: the rows are numbered
  // in harvest order all the same.
  std::vector<std::string> numbered = command;
  std::ranges::replace(numbered, std::string("rows.csv"), std::string("rows.jsonl"));
  ASSERT_EQ(RunToEnd(numbered), 0) << lastError_;
  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "2", "--output", "once.jsonl", "女装|T恤"})),
      0)
      << lastError_;
  EXPECT_EQ(Bytes("rows.jsonl"), Bytes("once.jsonl"));
}

// Without a journal the shop is handled as any failed shop page: without a
// contact, so under the Wangwang priority it still gives its row; the run
// still ends with 4, without the hint to run it again.
TEST_F(RetryHarvestTest, WithoutAJournalAnUnavailableShopGivesItsRowWithoutAContact) {
  StandInMarketplace::Options options = Market();
  options.unavailableShop = StandInMarketplace::ShopPlace{u"女装", 0, 1};
  StandInMarketplace marketplace(options);
  ASSERT_EQ(
      RunToEnd(HarvestCommand(marketplace, {"--pages", "1", "--priority", "wangwang",
                                            "--retry-waits", "0", "--output", "rows.csv", "女装"})),
      4)
      << lastError_;
  EXPECT_THAT(Lines(lastError_), Contains(kUnavailableLine));
  const std::vector<std::string> rows = Lines(Bytes("rows.csv"));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_THAT(rows[1], HasSubstr(",,")) << "the first shop's row, its contact empty";
}

// With one row per shop, a shop counts as taken only once an entry that
// fetched it is kept: the later entry of the same shop is left too, without a
// request, and the next run gives the shop's row where an untroubled run has it.
TEST_F(RetryHarvestTest, OneRowPerShopLeavesEveryEntryOfTheUnavailableShop) {
  StandInMarketplace::Options options = Market();
  options.sameShopsForEveryKeyword = true;
  const StandInMarketplace::ShopPlace failing{u"女装", 0, 1};
  options.unavailableShop = failing;
  StandInMarketplace marketplace(options);
  const std::vector<std::string> command =
      HarvestCommand(marketplace, {"--pages", "1", "--unique", "--journal", kJournal,
                                   "--retry-waits", "0", "--output", "rows.csv", "女装|T恤"});
  ASSERT_EQ(RunToEnd(command), 4) << lastError_;
  const std::string shop = marketplace.ShopTarget(failing);
  ASSERT_EQ(shop, marketplace.ShopTarget({u"T恤", 0, 1})) << "the same shop under both keywords";
  EXPECT_EQ(Counted(marketplace.Targets()).at(shop), 5) << "asked for under the first keyword only";
  EXPECT_THAT(Query("SELECT count(*) FROM HandledEntries WHERE EntryNumber = 1"), ElementsAre("0"));
  EXPECT_THAT(Query("SELECT count(*) FROM FinishedPages"), ElementsAre("0"));

  marketplace.SetUnavailableShop(std::nullopt);
  const std::size_t firstRun = marketplace.Targets().size();
  ASSERT_EQ(RunToEnd(command), 0) << lastError_;
  const std::map<std::string, int> secondRun = Counted(TargetsSince(marketplace, firstRun));
  EXPECT_EQ(secondRun.size(), 3u) << "the two results pages and the shop";
  EXPECT_EQ(secondRun.at(shop), 1);

  ASSERT_EQ(RunToEnd(HarvestCommand(
                marketplace, {"--pages", "1", "--unique", "--output", "once.csv", "女装|T恤"})),
            0)
      << lastError_;
  EXPECT_EQ(Bytes("rows.csv"), Bytes("once.csv"));
}

// Ctrl-C or SIGTERM ends a wait at once; the entry is not handled, and a
// resume fetches it.
TEST_F(RetryHarvestTest, CtrlCOrSigtermEndsAWaitAndLeavesTheEntryForTheResume) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a signal to the Wine process is no console event "
                    "(StopRequestsWindowsTest calls the handler)";
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    std::filesystem::remove(folder_ / kJournal);
    StandInMarketplace::Options options = Market();
    const StandInMarketplace::ShopPlace failing{u"女装", 0, 1};
    options.unavailableShop = failing;
    StandInMarketplace marketplace(options);
    const std::vector<std::string> command =
        HarvestCommand(marketplace, {"--pages", "1", "--journal", kJournal, "--retry-waits", "60",
                                     "--output", "rows.csv", "女装"});
    Program run(command, folder_.Path());
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < limit &&
           (marketplace.ShopTarget(failing).empty() ||
            Counted(marketplace.Targets())[marketplace.ShopTarget(failing)] == 0))
      std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    const auto signalled = std::chrono::steady_clock::now();
    run.Signal(c.signal);
    ASSERT_EQ(run.Wait(), c.status) << run.StandardError();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 10s)
        << "well before the wait of 30 to 60 seconds would have ended";
    EXPECT_THAT(Lines(run.StandardError()), Contains(HasSubstr(" s before asking again (503)")));
    EXPECT_THAT(Query("SELECT count(*) FROM HandledEntries"), ElementsAre("0"));

    marketplace.SetUnavailableShop(std::nullopt);
    const std::size_t firstRun = marketplace.Targets().size();
    ASSERT_EQ(RunToEnd(command), 0) << lastError_;
    EXPECT_EQ(Counted(TargetsSince(marketplace, firstRun)).at(marketplace.ShopTarget(failing)), 1);
  }
}

// A failed results page, Ctrl-C and SIGTERM go before exit status 4: here each
// comes after the unavailable shop has used up its repeats.
TEST_F(RetryHarvestTest, AFailureOrAStopSignalGoesBeforeUnavailableShops) {
  const struct {
    int signal;
    int status;
  } cases[] = {{0, 1}, {SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    if (c.signal != 0 && kHarvestUnderWine)
      continue;
    SCOPED_TRACE(c.status);
    StandInMarketplace::Options options = Market();
    const StandInMarketplace::ShopPlace failing{u"女装", 0, 1};
    options.unavailableShop = failing;
    // Appended: GCC 12 at -O3 takes the assignment for an overlapping copy.
    options.failingKeyword.append(u"坏");
    StandInMarketplace marketplace(options);
    Program run(HarvestCommand(marketplace, {"--pages", "2", "--retry-waits", "0.01", "--output",
                                             "rows.csv", c.signal != 0 ? "女装" : "女装|坏"}),
                folder_.Path());
    if (c.signal != 0) {
      // The shop's fifth request; the four entries after it pause at least
      // 200 ms each, so the signal comes while the run still goes on.
      const auto limit = std::chrono::steady_clock::now() + 30s;
      while (std::chrono::steady_clock::now() < limit &&
             (marketplace.ShopTarget(failing).empty() ||
              Counted(marketplace.Targets())[marketplace.ShopTarget(failing)] < 5))
        std::this_thread::sleep_for(10ms);
      std::this_thread::sleep_for(100ms);
      run.Signal(c.signal);
    }
    EXPECT_EQ(run.Wait(), c.status) << run.StandardError();
    EXPECT_EQ(Counted(marketplace.Targets()).at(marketplace.ShopTarget(failing)), 5)
        << "the shop used up its repeats first";
    EXPECT_THAT(run.StandardError(), Not(HasSubstr("completed, except")));
  }
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: the stop signals' cases; a signal to the Wine process is no "
                    "console event";
}

// Against a marketplace that throttles on a fixed schedule, the harvest waits
// as asked and ends with exactly the rows of an untroubled harvest; a
// Retry-After over --max-wait is not waited for, and says what it asked.
TEST_F(RetryHarvestTest, AThrottledHarvestEndsWithTheRowsOfAnUntroubledOne) {
  StandInMarketplace::Options throttled = Market();
  throttled.throttle = true;
  std::optional<StandInMarketplace> busy(throttled);
  ASSERT_EQ(RunToEnd(HarvestCommand(*busy, {"--pages", "2", "--retry-waits", "0.05", "--output",
                                            "busy.csv", "女装|T恤"})),
            0)
      << lastError_;
  EXPECT_THAT(Lines(lastError_), Contains("Waiting 1 s before asking again (429)"));
  EXPECT_THAT(Lines(lastError_), Contains(HasSubstr(" s before asking again (503)")));
  // At the same address, so that the shop addresses in the rows agree.
  StandInMarketplace::Options untroubled = Market();
  untroubled.port = busy->Port();
  busy.reset();
  const StandInMarketplace calm(untroubled);
  ASSERT_EQ(RunToEnd(HarvestCommand(calm, {"--pages", "2", "--output", "calm.csv", "女装|T恤"})), 0)
      << lastError_;
  EXPECT_EQ(Bytes("busy.csv"), Bytes("calm.csv"));

  const StandInMarketplace again(throttled);
  EXPECT_EQ(RunToEnd(HarvestCommand(again, {"--pages", "2", "--max-wait", "0", "--output",
                                            "impatient.csv", "女装|T恤"})),
            4)
      << lastError_;
  EXPECT_THAT(Lines(lastError_),
              Contains("velkor-harvest: the server asked to wait 1 s (429), longer than "
                       "--max-wait; not waited for"));
}

// On a terminal the progress line says that the run waits, for how long and
// why, and counts the seconds down; no line of its own is printed.
TEST_F(RetryHarvestTest, OnATerminalTheProgressLineShowsTheWait) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a Unix terminal is no Windows console";
  StandInMarketplace::Options options = Market();
  options.unavailableShop = StandInMarketplace::ShopPlace{u"女装", 0, 1};
  const StandInMarketplace marketplace(options);
  std::vector<std::string> command = {"/usr/bin/python3", VELKOR_TEST_SOURCE "/run_in_pty.py"};
  for (std::string& argument : HarvestCommand(
           marketplace, {"--pages", "1", "--retry-waits", "2.5", "--output", "rows.csv", "女装"}))
    command.push_back(std::move(argument));
  Program run(command, folder_.Path());
  ASSERT_EQ(run.Wait(), 4) << run.StandardError();
  const std::string shown = run.StandardOutput();
  EXPECT_THAT(shown,
              testing::MatchesRegex(
                  ".*\rWaiting [0-9.]+ s before asking again \\(503\\), [1-3] s left\x1b\\[K.*"));
  EXPECT_THAT(shown, HasSubstr(" s before asking again (503), 1 s left\x1b[K"));
  EXPECT_THAT(shown, Not(HasSubstr("\nWaiting ")));
}

// The options refuse what they cannot read.
TEST_F(RetryHarvestTest, RefusesWaitsItCannotRead) {
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{"--retry-waits", ""},
                                             {"--retry-waits", "15,,30"},
                                             {"--retry-waits", "-1"},
                                             {"--retry-waits", "0.0001"},
                                             {"--max-wait", "ten"},
                                             {"--max-wait", "-5"}}) {
    SCOPED_TRACE(wrong[0] + " " + wrong[1]);
    std::vector<std::string> command = {VELKOR_HARVEST, "--output", "rows.csv"};
    command.insert(command.end(), wrong.begin(), wrong.end());
    command.push_back("女装");
    EXPECT_EQ(RunToEnd(command), 2);
    EXPECT_THAT(lastError_, HasSubstr(wrong[0] + " must be"));
  }
}

}  // namespace
}  // namespace velkor::test
