#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JournalSettings.h"
#include "journal/JournalFailure.h"
#include "journal/PostgresJournal.h"
#include "platform/AsciiText.h"
#include "platform/MessageOf.h"
#include "platform/Utf.h"
#include "postgres/PostgresConnection.h"
#include "support/DelayingRelay.h"
#include "support/PostgresServer.h"
#include "support/PostgresWire.h"
#include "support/ScriptedServer.h"

namespace velkor::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

constexpr std::chrono::seconds kLongLease{300};

HandledEntry Entry(PagePlace page, int number, const std::u16string& shop, bool row = true) {
  HandledEntry entry{{page, number}, shop, std::nullopt};
  if (row)
    entry.Row = ShopRecord{u"99", u"a:店" + shop, u"ww" + shop, u"浙江", u"10", u"", u"女装", shop};
  return entry;
}

std::optional<PagePlace> Page(int keywordIndex, int pageIndex) {
  return PagePlace{keywordIndex, pageIndex};
}

std::string Message(const std::exception& failure) {
  return ToUtf8(MessageOf(failure));
}

class PostgresJournalTest : public testing::Test {
 protected:
  void SetUp() override { server_.CreateDatabase("harvest"); }

  // A worker's journal of the harvest, begun.
  std::unique_ptr<PostgresJournal> Worker(std::chrono::seconds lease = kLongLease,
                                          bool unique = false) {
    auto journal = std::make_unique<PostgresJournal>(server_.Uri("harvest"), lease);
    if (!journal->Settings())
      journal->Begin(JournalSettings(unique));
    return journal;
  }

  std::string Query(std::string_view sql) const { return server_.Query("harvest", sql); }

  // Time passes for these workers alike, by the clock that the test sets.
  static void Pass(std::chrono::milliseconds time,
                   std::initializer_list<PostgresJournal*> workers) {
    for (PostgresJournal* worker : workers)
      worker->MoveClockForTests(time);
  }

  PostgresServer server_;
};

// Workers that start at once make one harvest: the first creates it, the
// others join it; one with other settings is refused, naming what differs.
TEST_F(PostgresJournalTest, WorkersStartingAtOnceShareOneHarvest) {
  std::vector<std::thread> workers;
  std::vector<std::string> outcomes(6);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    workers.emplace_back([&, i] {
      try {
        PostgresJournal journal(server_.Uri("harvest"), kLongLease);
        if (!journal.Settings())
          journal.Begin(JournalSettings(/*unique=*/i == 5));
        else if (FirstDifference(*journal.Settings(), JournalSettings(i == 5), EverySetting()))
          throw JournalRefusal(u"another harvest");
        outcomes[i] = "joined";
      } catch (const std::exception& failure) {
        outcomes[i] = Message(failure);
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  const bool uniqueWon = Query("SELECT Value FROM Settings WHERE Name = 'Unique'") == "1\n";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if ((i == 5) != uniqueWon)
      EXPECT_THAT(outcomes[i], HasSubstr("another harvest")) << i;
    else
      EXPECT_EQ(outcomes[i], "joined") << i;
  }
  EXPECT_EQ(Query("SELECT count(*) FROM Settings"), "8\n");
  EXPECT_EQ(Query("SELECT count(*) FROM PageClaims"), "4\n") << "two keywords of two pages";
  EXPECT_EQ(Query("SELECT count(*) FROM SchemaVersion"), "1\n");
}

TEST_F(PostgresJournalTest, ADatabaseOfOtherTablesOrAnotherVersionIsRefused) {
  Worker().reset();
  Query("UPDATE SchemaVersion SET Version = 7");
  try {
    PostgresJournal journal(server_.Uri("harvest"), kLongLease);
    ADD_FAILURE() << "version 7 was read";
  } catch (const JournalRefusal& refusal) {
    EXPECT_THAT(Message(refusal), HasSubstr("is of version 7"));
    EXPECT_THAT(Message(refusal), Not(HasSubstr(std::string(PostgresServer::kPassword))));
  }
  server_.CreateDatabase("shop");
  server_.Query("shop", "CREATE TABLE Customers (Name text)");
  EXPECT_THROW(PostgresJournal(server_.Uri("shop"), kLongLease), JournalRefusal);
}

// A page is one worker's at a time; the other goes on with the next, and
// nobody takes a finished page again. Rows come numbered in harvest order,
// whoever kept them.
TEST_F(PostgresJournalTest, EachPageIsClaimedByOneWorkerAndRowsComeInHarvestOrder) {
  auto first = Worker();
  auto second = Worker();
  EXPECT_EQ(first->NextPage(), Page(0, 0));
  EXPECT_EQ(second->NextPage(), Page(0, 1)) << "the first worker holds its page";

  second->PageFetched({0, 1});
  second->RecordEntry(Entry({0, 1}, 1, u"s3"), /*finishesPage=*/true);
  first->PageFetched({0, 0});
  first->RecordEntry(Entry({0, 0}, 1, u"s1"), false);
  first->RecordEntry(Entry({0, 0}, 2, u"s2", /*row=*/false), true);
  EXPECT_EQ(second->NextPage(), Page(1, 0)) << "finished pages are not claimed again";
  EXPECT_EQ(first->NextPage(), Page(1, 1));
  first->PageFetched({1, 1});
  first->HoldBackPage({1, 1});
  EXPECT_EQ(first->NextPage(), std::nullopt);
  EXPECT_FALSE(first->Finished());
  std::vector<std::u16string> rows;
  for (const ShopRecord& row : second->Rows())
    rows.push_back(row.RowNumber + u" " + row.ShopUrl);
  EXPECT_THAT(rows, ElementsAre(u"1 s1", u"2 s3"));

  // Once a worker has gone through its pages, it waits for the others' or
  // claims one that is free again, which its next pass begins with.
  const Journal::Outlook waiting = first->Look();
  EXPECT_EQ(waiting.HeldByOthers, 1) << "the second worker's page";
  EXPECT_EQ(waiting.Claimable, 0);
  second->Release();
  EXPECT_EQ(first->Look().Claimable, 1);
  EXPECT_EQ(first->NextPage(), Page(1, 0));
  EXPECT_EQ(first->NextPage(), std::nullopt);
}

// Rows that somebody added for pages outside the harvest (keyword 7, page 7)
// are never claimed, waited for, counted as unfinished or written out: the
// harvest finishes with its own pages.
TEST_F(PostgresJournalTest, RowsOutsideTheHarvestAreIgnored) {
  auto worker = Worker();
  Query(
      "INSERT INTO PageClaims VALUES (7, 7);"
      "INSERT INTO PageClaims (KeywordIndex, PageIndex, Worker, Backend, ClaimExpires) "
      "  VALUES (0, 2, 'elsewhere', pg_backend_pid(), now() + interval '1 hour'), (-1, 0, NULL, "
      "  NULL, NULL);"
      "INSERT INTO FinishedPages VALUES (9, 9);"
      "INSERT INTO Rows VALUES (7, 7, 1, NULL, 'intruder', '', '', '', '', '', 'x')");
  for (int keyword = 0; keyword < 2; ++keyword) {
    for (int page = 0; page < 2; ++page) {
      ASSERT_EQ(worker->NextPage(), Page(keyword, page));
      worker->PageFetched({keyword, page});
      // Appended: GCC 12 warns falsely of a prepend at -O3.
      std::u16string shop = u"s";
      shop += DecimalText(keyword * 2 + page);
      worker->RecordEntry(Entry({keyword, page}, 1, shop), true);
    }
  }
  EXPECT_EQ(worker->NextPage(), std::nullopt);
  EXPECT_EQ(worker->Look().Claimable, 0);
  EXPECT_EQ(worker->Look().HeldByOthers, 0);
  EXPECT_TRUE(worker->Finished());
  std::vector<std::u16string> rows;
  for (const ShopRecord& row : worker->Rows())
    rows.push_back(row.ShopUrl);
  EXPECT_THAT(rows, ElementsAre(u"s0", u"s1", u"s2", u"s3"));
}

// Whoever may write to the database can set a NULL or remove a row the
// journal needs: each is a failure naming the table, never undefined
// behaviour.
TEST_F(PostgresJournalTest, ANullOrAMissingRowIsAFailureNamingTheTable) {
  struct Case {
    const char* sql;
    const char* table;
  };
  const Case cases[] = {
      {"ALTER TABLE Rows ALTER COLUMN ShopTitle DROP NOT NULL; UPDATE Rows SET ShopTitle = NULL",
       "Rows"},
      {"ALTER TABLE Settings ALTER COLUMN Value DROP NOT NULL;"
       "UPDATE Settings SET Value = NULL WHERE Name = 'Region'",
       "Settings"},
      {"DELETE FROM HarvestState", "HarvestState"},
  };
  for (const Case& c : cases) {
    server_.Query("postgres", "DROP DATABASE IF EXISTS harvest");
    server_.CreateDatabase("harvest");
    {
      auto worker = Worker();
      ASSERT_EQ(worker->NextPage(), Page(0, 0));
      worker->PageFetched({0, 0});
      worker->RecordEntry(Entry({0, 0}, 1, u"s1"), false);
    }
    Query(c.sql);
    try {
      auto worker = Worker();
      worker->Rows();
      worker->NextPage();
      ADD_FAILURE() << c.sql;
    } catch (const JournalFailure& failure) {
      EXPECT_EQ(
          Message(failure),
          "The database \"postgresql://velkor:***@127.0.0.1:" + std::to_string(server_.Port()) +
              "/harvest\" gave a NULL or no row from " + c.table + " where a value must be.");
    }
  }
}

// A server that answers the journal's first question, which tables the
// database holds, with no row.
TEST(PostgresJournalWire, AServerThatGivesNoRowIsAFailureNamingWhatWasAsked) {
  ScriptedServer server([](ScriptedConnection& connection) {
    if (!ReadStartup(connection))
      return;
    connection.Send(LetIn());
    if (ReadStatement(connection))
      connection.Send(NoRows("pg_backend_pid"));
    connection.AwaitClose(10s);
  });
  const std::string uri =
      "postgresql://velkor@127.0.0.1:" + std::to_string(server.Port()) + "/harvest";
  try {
    PostgresJournal journal(uri, kLongLease);
    ADD_FAILURE() << "a journal of a database it could not look into";
  } catch (const JournalFailure& failure) {
    EXPECT_EQ(Message(failure), "The database \"" + uri +
                                    "\" gave a NULL or no row from pg_tables where a value "
                                    "must be.");
  }
}

// A worker that stops renewing keeps its page until the lease runs out, and
// loses it then: another takes it over and skips what was kept, and the first
// can keep nothing more.
TEST_F(PostgresJournalTest, ALapsedClaimIsTakenOverAndTheLateWorkerKeepsNothing) {
  auto lost = Worker();
  auto other = Worker();
  ASSERT_EQ(lost->NextPage(), Page(0, 0));
  lost->PageFetched({0, 0});
  lost->RecordEntry(Entry({0, 0}, 1, u"s1"), false);
  Pass(kLongLease - 1s, {lost.get(), other.get()});
  EXPECT_EQ(other->NextPage(), Page(0, 1)) << "a second before it runs out, the lease holds";
  other->Release();
  Pass(2s, {lost.get(), other.get()});
  ASSERT_EQ(other->NextPage(), Page(0, 0)) << "the lapsed page comes first";
  EXPECT_TRUE(other->HandledBefore({{0, 0}, 1}));
  EXPECT_FALSE(other->HandledBefore({{0, 0}, 2}));

  // The late worker's own clock says its lease may have run out: it asks
  // before it requests the shop, and requests nothing.
  EXPECT_FALSE(lost->TakesShop({{0, 0}, 2}, u"late"));
  lost->RecordEntry(Entry({0, 0}, 2, u"late"), false);
  EXPECT_TRUE(lost->HandledBefore({{0, 0}, 3})) << "the page is no longer the lost worker's";
  other->PageFetched({0, 0});
  other->RecordEntry(Entry({0, 0}, 2, u"s2"), false);
  other->RecordEntry(Entry({0, 0}, 3, u"s3"), true);
  EXPECT_EQ(Query("SELECT string_agg(ShopUrl, ',' ORDER BY EntryNumber) FROM HandledEntries"),
            "s1,s2,s3\n");
  EXPECT_EQ(Query("SELECT count(*) FROM FinishedPages"), "1\n");
}

// A statement asked again after its answer was lost, on a new connection,
// keeps nothing twice and fails on no key the first try wrote.
TEST_F(PostgresJournalTest, AnEntryAskedAgainKeepsNothingTwice) {
  auto worker = Worker();
  ASSERT_EQ(worker->NextPage(), Page(0, 0));
  worker->PageFetched({0, 0});
  const HandledEntry entry = Entry({0, 0}, 1, u"s1");
  worker->RecordEntry(entry, false);
  EXPECT_NO_THROW(worker->RecordEntry(entry, false));
  EXPECT_EQ(Query("SELECT count(*) FROM HandledEntries"), "1\n");
  EXPECT_EQ(Query("SELECT count(*) FROM Rows"), "1\n");
  worker->RecordEntry(Entry({0, 0}, 2, u"s2"), true);
  EXPECT_EQ(Query("SELECT count(*) FROM FinishedPages"), "1\n");
}

// The message pump renews the lease while a long fetch waits, so a slow but
// live worker keeps its page.
TEST_F(PostgresJournalTest, KeepAliveHoldsThePageThroughALongFetch) {
  auto slow = Worker();
  auto other = Worker();
  ASSERT_EQ(slow->NextPage(), Page(0, 0));
  for (int i = 0; i < 6; ++i) {
    Pass(kLongLease / 4, {slow.get(), other.get()});
    slow->KeepAlive();
  }
  EXPECT_EQ(other->NextPage(), Page(0, 1)) << "a lease and a half after the claim, it holds";
  slow->PageFetched({0, 0});
  slow->RecordEntry(Entry({0, 0}, 1, u"s1"), true);
  EXPECT_EQ(Query("SELECT count(*) FROM FinishedPages"), "1\n");
}

// With one row per shop, a shop is fetched by one worker: claimed while its
// worker's lease holds, kept once handled, free again once the lease lapsed.
TEST_F(PostgresJournalTest, AShopIsClaimedOnceAcrossWorkers) {
  auto first = Worker(kLongLease, /*unique=*/true);
  auto second = Worker(kLongLease, /*unique=*/true);
  ASSERT_EQ(first->NextPage(), Page(0, 0));
  ASSERT_EQ(second->NextPage(), Page(0, 1));
  first->PageFetched({0, 0});
  second->PageFetched({0, 1});
  EXPECT_TRUE(first->TakesShop({{0, 0}, 1}, u"kept"));
  EXPECT_TRUE(first->TakesShop({{0, 0}, 1}, u"kept")) << "the entry's own claim, asked again";
  first->RecordEntry(Entry({0, 0}, 1, u"kept"), false);
  EXPECT_FALSE(second->TakesShop({{0, 1}, 1}, u"kept")) << "handled before";
  second->RecordEntry(Entry({0, 1}, 1, u"kept", /*row=*/false), false);

  EXPECT_TRUE(first->TakesShop({{0, 0}, 2}, u"in flight"));
  EXPECT_FALSE(second->TakesShop({{0, 1}, 2}, u"in flight")) << "claimed by a live worker";
  second->RecordEntry(Entry({0, 1}, 2, u"in flight", /*row=*/false), false);
  // The first worker dies with its entry in flight; its claim lapses, and so
  // does the second's, which renews it with its next shop.
  Pass(kLongLease + 1s, {first.get(), second.get()});
  EXPECT_FALSE(second->TakesShop({{0, 1}, 3}, u"in flight"))
      << "the second worker's lease ran out too";
  ASSERT_EQ(second->NextPage(), Page(0, 0));
  second->PageFetched({0, 0});
  EXPECT_TRUE(second->TakesShop({{0, 0}, 2}, u"in flight"));
  EXPECT_EQ(Query("SELECT EntryNumber FROM ShopClaims WHERE ShopUrl = 'in flight'"), "2\n");
}

// A results page that fails for one worker stops the harvest for all; once
// nobody works on it, the next worker's run asks for the page again.
TEST_F(PostgresJournalTest, AFailedResultsPageStopsEveryWorkerUntilTheNextRun) {
  auto failing = Worker();
  auto other = Worker();
  ASSERT_EQ(failing->NextPage(), Page(0, 0));
  ASSERT_EQ(other->NextPage(), Page(0, 1));
  other->PageFetched({0, 1});
  failing->RunFailed();
  try {
    other->RecordEntry(Entry({0, 1}, 1, u"s1"), false);
    ADD_FAILURE() << "the other worker went on";
  } catch (const JournalFailure& failure) {
    EXPECT_THAT(Message(failure), HasSubstr("has stopped: a results page failed"));
  }
  EXPECT_EQ(Query("SELECT count(*) FROM HandledEntries"), "1\n")
      << "the entry in flight is kept; the worker claims nothing more";
  EXPECT_EQ(other->NextPage(), std::nullopt);
  EXPECT_THROW(Worker()->Look(), JournalFailure);
  other->Release();
  other.reset();
  failing.reset();

  auto rerun = Worker();
  EXPECT_EQ(rerun->NextPage(), Page(0, 0)) << "the failed page comes first again";
  EXPECT_EQ(rerun->NextPage(), Page(0, 1));
}

// The session's limits, read back: a statement or an idle transaction is ended
// after a quarter of the lease, and the server gives up on a silent
// connection after half of it.
TEST_F(PostgresJournalTest, TheSessionEndsALostWorkersStatementsWithinTheLease) {
  PostgresConnection connection(server_.Uri("harvest"));
  connection.Configure(PostgresJournal::SessionLimits(60s));
  const auto show = [&](const std::string& name) {
    return connection.Execute("SHOW " + name).Value(0, 0, "pg_settings");
  };
  EXPECT_EQ(show("statement_timeout"), "15s");
  EXPECT_EQ(show("idle_in_transaction_session_timeout"), "15s");
  EXPECT_EQ(show("tcp_keepalives_idle"), "15");
  EXPECT_EQ(show("tcp_keepalives_interval"), "5");
  EXPECT_EQ(show("tcp_keepalives_count"), "3");
}

// A worker far from its database pays for the work, not for the harvest's
// size: the claim of the last free page of 1,000 is one round trip, an entry
// one, and with one row per shop its shop claim one more. The relay counts
// them, so no time is measured.
TEST_F(PostgresJournalTest, RoundTripsDoNotGrowWithTheHarvest) {
  // Two keywords of 500 pages, every page finished but the last.
  constexpr int kPagesPerKeyword = 500;
  constexpr char kFinishAllButTheLast[] =
      "INSERT INTO FinishedPages (KeywordIndex, PageIndex) "
      "SELECT k, p FROM generate_series(0, 1) k, generate_series(0, 499) p "
      "WHERE (k, p) <> (1, 499)";
  for (const bool unique : {false, true}) {
    SCOPED_TRACE(unique ? "one row per shop" : "every shop");
    const std::string database = unique ? "unique" : "every";
    server_.CreateDatabase(database);
    SearchSettings settings = JournalSettings(unique);
    settings.PageCount = kPagesPerKeyword;
    const DelayingRelay relay(server_.Port(), 0ms);
    PostgresJournal journal(server_.Uri(database, relay.Port()), kLongLease);
    journal.Begin(settings);
    const auto tripsOf = [&relay](const auto& call) {
      const long long before = relay.RoundTrips();
      call();
      return relay.RoundTrips() - before;
    };
    journal.BeginPass(2, kPagesPerKeyword);
    // A worker's first claim of a run also settles what earlier runs left.
    ASSERT_EQ(journal.NextPage(), Page(0, 0));
    journal.Release();
    server_.Query(database, kFinishAllButTheLast);
    std::optional<PagePlace> page;
    EXPECT_EQ(tripsOf([&] { page = journal.NextPage(); }), 1);
    ASSERT_EQ(page, Page(1, kPagesPerKeyword - 1));
    const EntryPlace first{*page, 1};
    EXPECT_EQ(tripsOf([&] {
                journal.PageFetched(*page);
                EXPECT_FALSE(journal.HandledBefore(first));
                EXPECT_TRUE(journal.TakesShop(first, u"s1"));
              }),
              unique ? 1 : 0);
    EXPECT_EQ(tripsOf([&] { journal.RecordEntry(Entry(*page, 1, u"s1"), false); }), 1);
    EXPECT_EQ(server_.Query(database, "SELECT count(*) FROM HandledEntries"), "1\n");
  }
}

}  // namespace
}  // namespace velkor::test
