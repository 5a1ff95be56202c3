#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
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
  HandledEntry entry{page, number, shop, std::nullopt};
  if (row)
    entry.Row = ShopRecord{u"99", u"a:店" + shop, u"ww" + shop, u"浙江", u"10", u"", u"女装", shop};
  return entry;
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
  ASSERT_TRUE(first->TakesPage({0, 0}));
  EXPECT_FALSE(second->TakesPage({0, 0}));
  ASSERT_TRUE(second->TakesPage({0, 1}));
  EXPECT_EQ(second->Look().HeldByOthers, 1) << "the first worker's page";

  second->PageCut({0, 1}, 1);
  second->EntryHandled(Entry({0, 1}, 1, u"s3"));
  first->PageCut({0, 0}, 2);
  first->EntryHandled(Entry({0, 0}, 1, u"s1"));
  first->EntryHandled(Entry({0, 0}, 2, u"s2", /*row=*/false));
  for (const PagePlace page : {PagePlace{0, 0}, PagePlace{0, 1}}) {
    EXPECT_FALSE(first->TakesPage(page));
    EXPECT_FALSE(second->TakesPage(page));
  }
  EXPECT_FALSE(first->Finished());
  std::vector<std::u16string> rows;
  for (const ShopRecord& row : second->Rows())
    rows.push_back(row.RowNumber + u" " + row.ShopUrl);
  EXPECT_THAT(rows, ElementsAre(u"1 s1", u"2 s3"));
  EXPECT_EQ(second->Look().HeldByOthers, 0);
  EXPECT_EQ(second->Look().Claimable, 2) << "the second keyword's pages";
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
  EXPECT_EQ(worker->Look().Claimable, 4);
  EXPECT_EQ(worker->Look().HeldByOthers, 0);
  for (int keyword = 0; keyword < 2; ++keyword) {
    for (int page = 0; page < 2; ++page) {
      ASSERT_TRUE(worker->TakesPage({keyword, page}));
      worker->PageCut({keyword, page}, 1);
      // Appended: GCC 12 warns falsely of a prepend at -O3.
      std::u16string shop = u"s";
      shop += DecimalText(keyword * 2 + page);
      worker->EntryHandled(Entry({keyword, page}, 1, shop));
    }
  }
  EXPECT_FALSE(worker->TakesPage({7, 7}));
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
      ASSERT_TRUE(worker->TakesPage({0, 0}));
      worker->PageCut({0, 0}, 2);
      worker->EntryHandled(Entry({0, 0}, 1, u"s1"));
    }
    Query(c.sql);
    try {
      auto worker = Worker();
      worker->Rows();
      worker->TakesPage({0, 1});
      ADD_FAILURE() << c.sql;
    } catch (const JournalFailure& failure) {
      EXPECT_EQ(
          Message(failure),
          "The database \"postgresql://velkor:***@127.0.0.1:" + std::to_string(server_.Port()) +
              "/harvest\" gave a NULL or no row from " + c.table + " where a value must be.");
    }
  }
}

// A server that answers "SELECT pg_backend_pid()" with no row.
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
    ADD_FAILURE() << "a journal without a worker's name";
  } catch (const JournalFailure& failure) {
    EXPECT_EQ(Message(failure), "The database \"" + uri +
                                    "\" gave a NULL or no row from pg_backend_pid() where a "
                                    "value must be.");
  }
}

// A worker that stops renewing loses its page once the lease runs out: another
// takes it over and skips what was kept, and the first can keep nothing more.
TEST_F(PostgresJournalTest, ALapsedClaimIsTakenOverAndTheLateWorkerKeepsNothing) {
  auto lost = Worker(1s);
  auto other = Worker(1s);
  ASSERT_TRUE(lost->TakesPage({0, 0}));
  lost->PageCut({0, 0}, 3);
  lost->EntryHandled(Entry({0, 0}, 1, u"s1"));
  EXPECT_FALSE(other->TakesPage({0, 0}));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(other->Look().Claimable, 4);
  ASSERT_TRUE(other->TakesPage({0, 0}));
  EXPECT_TRUE(other->HandledBefore({0, 0}, 1));
  EXPECT_FALSE(other->HandledBefore({0, 0}, 2));

  lost->EntryHandled(Entry({0, 0}, 2, u"late"));
  EXPECT_TRUE(lost->HandledBefore({0, 0}, 3)) << "the page is no longer the lost worker's";
  other->PageCut({0, 0}, 3);
  other->EntryHandled(Entry({0, 0}, 2, u"s2"));
  other->EntryHandled(Entry({0, 0}, 3, u"s3"));
  EXPECT_EQ(Query("SELECT string_agg(ShopUrl, ',' ORDER BY EntryNumber) FROM HandledEntries"),
            "s1,s2,s3\n");
  EXPECT_EQ(Query("SELECT count(*) FROM FinishedPages"), "1\n");
}

// The message pump renews the lease while a long fetch waits, so a slow but
// live worker keeps its page.
TEST_F(PostgresJournalTest, KeepAliveHoldsThePageThroughALongFetch) {
  auto slow = Worker(2s);
  auto other = Worker(2s);
  ASSERT_TRUE(slow->TakesPage({0, 0}));
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(500ms);
    slow->KeepAlive();
  }
  EXPECT_FALSE(other->TakesPage({0, 0})) << "three seconds after the claim, a 2 s lease holds";
  slow->PageCut({0, 0}, 1);
  slow->EntryHandled(Entry({0, 0}, 1, u"s1"));
  EXPECT_EQ(Query("SELECT count(*) FROM FinishedPages"), "1\n");
}

// With one row per shop, a shop is fetched by one worker: claimed while its
// worker's lease holds, kept once handled, free again once the lease lapsed.
TEST_F(PostgresJournalTest, AShopIsClaimedOnceAcrossWorkers) {
  auto first = Worker(1s, /*unique=*/true);
  auto second = Worker(1s, /*unique=*/true);
  ASSERT_TRUE(first->TakesPage({0, 0}));
  ASSERT_TRUE(second->TakesPage({1, 0}));
  first->PageCut({0, 0}, 3);
  second->PageCut({1, 0}, 3);
  first->HandledBefore({0, 0}, 1);
  EXPECT_TRUE(first->TakesShop(u"kept"));
  first->EntryHandled(Entry({0, 0}, 1, u"kept"));
  second->HandledBefore({1, 0}, 1);
  EXPECT_FALSE(second->TakesShop(u"kept")) << "handled before";
  second->EntryHandled(Entry({1, 0}, 1, u"kept", /*row=*/false));

  first->HandledBefore({0, 0}, 2);
  EXPECT_TRUE(first->TakesShop(u"in flight"));
  second->HandledBefore({1, 0}, 2);
  EXPECT_FALSE(second->TakesShop(u"in flight")) << "claimed by a live worker";
  second->EntryHandled(Entry({1, 0}, 2, u"in flight", /*row=*/false));
  // The first worker dies with its entry in flight; its claim lapses.
  std::this_thread::sleep_for(1500ms);
  second->HandledBefore({1, 0}, 3);
  EXPECT_TRUE(second->TakesShop(u"in flight"));
  EXPECT_EQ(Query("SELECT EntryNumber FROM ShopClaims WHERE ShopUrl = 'in flight'"), "3\n");
}

// A results page that fails for one worker stops the harvest for all; once
// nobody works on it, the next worker's run asks for the page again.
TEST_F(PostgresJournalTest, AFailedResultsPageStopsEveryWorkerUntilTheNextRun) {
  auto failing = Worker();
  auto other = Worker();
  ASSERT_TRUE(failing->TakesPage({0, 0}));
  ASSERT_TRUE(other->TakesPage({0, 1}));
  other->PageCut({0, 1}, 2);
  failing->PageBegun({0, 0}, u"http://market.test/search");
  failing->RunFailed();
  try {
    other->EntryHandled(Entry({0, 1}, 1, u"s1"));
    ADD_FAILURE() << "the other worker went on";
  } catch (const JournalFailure& failure) {
    EXPECT_THAT(Message(failure), HasSubstr("has stopped: a results page failed"));
  }
  EXPECT_EQ(Query("SELECT count(*) FROM HandledEntries"), "1\n")
      << "the entry in flight is kept; the worker claims nothing more";
  EXPECT_FALSE(other->TakesPage({1, 0}));
  EXPECT_THROW(Worker()->Look(), JournalFailure);
  other->Release();
  other.reset();
  failing.reset();

  auto rerun = Worker();
  EXPECT_TRUE(rerun->TakesPage({0, 0})) << "the failed page comes first again";
  EXPECT_EQ(rerun->Look().Claimable, 3);
}

}  // namespace
}  // namespace velkor::test
