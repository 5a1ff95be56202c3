#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HarvestCommand.h"
#include "Program.h"
#include "platform/Utf.h"
#include "support/DelayingRelay.h"
#include "support/PostgresServer.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"
#include "support/TextLines.h"
#include "support/WorkbookReadBack.h"

namespace velkor::test {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

constexpr char kKeywords[] = "女装|T恤";

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// velkor-harvest workers sharing one harvest in a real PostgreSQL server,
// against one stand-in marketplace that serves them all at once. Each worker
// runs in a folder of its own, as on a machine of its own.
class SharedHarvestTest : public ::testing::Test {
 protected:
  void SetUp() override { server_.CreateDatabase("harvest"); }

  static StandInMarketplace::Options Market() {
    StandInMarketplace::Options options;
    options.shopsPerPage = 5;
    return options;
  }

  std::vector<std::string> WorkerCommand(const StandInMarketplace& marketplace,
                                         std::vector<std::string> more = {},
                                         const std::string& output = "rows.csv") const {
    std::vector<std::string> arguments = {
        "--journal", server_.Uri("harvest"), "--pages", "3", "--output", output};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(kKeywords);
    return HarvestCommand(marketplace, arguments);
  }

  std::filesystem::path Folder(const std::string& name) const {
    std::filesystem::create_directories(folder_ / name);
    return folder_ / name;
  }

  std::unique_ptr<Program> Start(const std::vector<std::string>& command,
                                 const std::string& folder) const {
    return std::make_unique<Program>(command, Folder(folder));
  }

  // The output of one run without a journal, for the same pages.
  std::string SingleRun(const StandInMarketplace& marketplace, std::vector<std::string> more = {},
                        const std::string& output = "rows.csv") const {
    std::vector<std::string> arguments = {"--pages", "3", "--output", output};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(kKeywords);
    Program once(HarvestCommand(marketplace, arguments), Folder("once"));
    EXPECT_EQ(once.Wait(), 0) << once.StandardError();
    return ReadFileBytes(folder_ / "once" / output);
  }

  std::string Output(const std::string& worker, const std::string& output = "rows.csv") const {
    return ReadFileBytes(folder_ / worker / output);
  }

  // The row numbers and shop addresses of a JSON Lines output, in row order.
  std::vector<std::pair<std::string, std::string>> NumberedShops(const std::string& worker) const {
    std::vector<std::pair<std::string, std::string>> shops;
    for (const std::string& line : Lines(Output(worker, "rows.jsonl"))) {
      const nlohmann::json row = nlohmann::json::parse(line);
      shops.emplace_back(row["RowNumber"].get<std::string>(), row["ShopUrl"].get<std::string>());
    }
    return shops;
  }

  // Waits until the worker has begun handling that many entries.
  static void AwaitEntries(const Program& worker, int entries) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (Occurrences(worker.StandardError(), "正在搜索") < entries &&
           std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(5ms);
    ASSERT_GE(Occurrences(worker.StandardError(), "正在搜索"), entries);
  }

  PostgresServer server_;
  TempDir folder_;
};

// Three workers share the pages: each writes the whole result, identical to
// one run's, and no results page and no shop is requested twice.
TEST_F(SharedHarvestTest, ThreeWorkersWriteOneRunsResultAndRequestNothingTwice) {
  StandInMarketplace marketplace(Market());
  std::vector<std::unique_ptr<Program>> workers;
  for (const char* name : {"w1", "w2", "w3"})
    workers.push_back(Start(WorkerCommand(marketplace), name));
  int working = 0;
  for (const std::unique_ptr<Program>& worker : workers) {
    ASSERT_EQ(worker->Wait(), 0) << worker->StandardError();
    EXPECT_THAT(worker->StandardError(), Not(HasSubstr(std::string(PostgresServer::kPassword))));
    if (worker->StandardError().find("正在搜索") != std::string::npos)
      ++working;
  }
  EXPECT_GE(working, 2) << "the pages were shared";
  int resultsPages = 0;
  for (const auto& [target, count] : Counted(marketplace.Targets())) {
    EXPECT_EQ(count, 1) << target;
    resultsPages += target.starts_with("/search?") ? 1 : 0;
  }
  EXPECT_EQ(resultsPages, 6) << "two keywords of three pages";

  const std::string once = SingleRun(marketplace);
  EXPECT_GE(ReadCsvWithPython(folder_ / "once" / "rows.csv").size(), 13u);
  for (const char* name : {"w1", "w2", "w3"})
    EXPECT_EQ(Output(name), once) << name;
}

// A worker killed in the middle of a page loses at most its entry in flight:
// its claim lapses with its connection, long before its five-minute lease
// would, and the other worker takes the page over and skips the entries kept.
TEST_F(SharedHarvestTest, AKilledWorkersPageIsTakenOverWithoutWaitingForItsLease) {
  if (kHarvestUnderWine)
    GTEST_SKIP() << "under Wine: a killed worker's claim is not released at once";
  StandInMarketplace marketplace(Market());
  const std::vector<std::string> command = WorkerCommand(marketplace);
  std::unique_ptr<Program> killed = Start(command, "killed");
  AwaitEntries(*killed, 2);
  std::unique_ptr<Program> survivor = Start(command, "survivor");
  AwaitEntries(*killed, 3);
  killed->Signal(SIGKILL);
  ASSERT_EQ(killed->Wait(), 128 + SIGKILL);
  ASSERT_EQ(survivor->Wait(), 0) << survivor->StandardError();

  int again = 0;
  for (const auto& [target, count] : Counted(marketplace.Targets())) {
    EXPECT_LE(count, 2) << target;
    if (count == 2 && !target.starts_with("/search?"))
      ++again;
  }
  EXPECT_LE(again, 2) << "only the shop in flight, perhaps with its redirect, comes again";
  EXPECT_EQ(Output("survivor"), SingleRun(marketplace));
}

// A worker frozen (SIGSTOP) with a statement of its entry on its way, 10 ms
// from its database, holds no lock that keeps its page from the others: once
// its lease has run out the other worker takes the page over, skipping what
// was kept. Meanwhile the other waits, asking once a wait, with no pass that
// finds nothing. Resumed, the frozen worker's own clock tells it the lease may
// be gone: it asks first and requests no shop of the page it lost.
TEST_F(SharedHarvestTest, AFrozenWorkersPageIsTakenOverWhenItsLeaseRunsOutWithoutSpinning) {
  constexpr auto kLease = 12s;
  StandInMarketplace marketplace(Market());
  DelayingRelay farAway(server_.Port(), 10ms);
  const DelayingRelay counted(server_.Port(), 0ms);
  const auto command = [&](const DelayingRelay& relay) {
    return HarvestCommand(
        marketplace, {"--journal", server_.Uri("harvest", relay.Port()), "--claim-expiry", "12",
                      "--pages", "3", "--output", "rows.csv", kKeywords});
  };
  std::unique_ptr<Program> frozen = Start(command(farAway), "frozen");
  AwaitEntries(*frozen, 2);
  std::atomic<bool> stopped = false;
  farAway.OnNextRequest([&] {
    frozen->Signal(SIGSTOP);
    stopped = true;
  });
  while (!stopped)
    std::this_thread::sleep_for(1ms);
  const auto frozenAt = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(100ms);  // the statement on its way is carried out
  EXPECT_EQ(server_.Query("harvest",
                          "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                          "'velkor' AND state <> 'idle'"),
            "0\n")
      << "the frozen worker holds no transaction open";
  std::unique_ptr<Program> taker = Start(command(counted), "taker");

  // The other five pages take the taker some six seconds.
  const auto limit = frozenAt + kLease;
  while (taker->StandardError().find("Waiting for 1 results pages") == std::string::npos &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(5ms);
  ASSERT_THAT(taker->StandardError(), HasSubstr("Waiting for 1 results pages"));
  const auto waitingFrom = std::chrono::steady_clock::now();
  const long long tripsBeforeWaiting = counted.RoundTrips();
  ASSERT_EQ(taker->Wait(), 0) << taker->StandardError();
  const auto takenOver = std::chrono::steady_clock::now();
  EXPECT_LE(takenOver - frozenAt, kLease + 8s) << "taken over by the lease";
  const double waitedSeconds = std::chrono::duration<double>(takenOver - waitingFrom).count();
  // Once a second while it waits, then the page taken over: its claim, its
  // few entries, the next claim and the rows written out.
  EXPECT_LE(counted.RoundTrips() - tripsBeforeWaiting, waitedSeconds * 2 + 16)
      << "over " << waitedSeconds << " s of waiting";
  EXPECT_LE(Occurrences(taker->StandardError(), "任务完成。"), 2) << taker->StandardError();

  frozen->Signal(SIGCONT);
  ASSERT_EQ(frozen->Wait(), 0) << frozen->StandardError();
  int resultsPagesAgain = 0;
  for (const auto& [target, count] : Counted(marketplace.Targets())) {
    const bool resultsPage = target.starts_with("/search?");
    EXPECT_EQ(count, resultsPage && count == 2 ? 2 : 1) << target;
    resultsPagesAgain += resultsPage && count == 2 ? 1 : 0;
  }
  EXPECT_EQ(resultsPagesAgain, 1) << "the page taken over, and no shop again";
  const std::string once = SingleRun(marketplace);
  EXPECT_EQ(Output("taker"), once);
  EXPECT_EQ(Output("frozen"), once);
}

// Pages that somebody added outside the harvest (keyword 7, page 7) are left
// alone: the workers finish the harvest and write one run's result. A URI
// with a password is warned of, a loopback database's sslmode is not.
TEST_F(SharedHarvestTest, PagesOutsideTheHarvestLeaveTheWorkersToFinishIt) {
  StandInMarketplace marketplace(Market());
  const std::vector<std::string> command = WorkerCommand(marketplace);
  std::unique_ptr<Program> begun = Start(command, "begun");
  AwaitEntries(*begun, 2);
  begun->Signal(SIGKILL);
  ASSERT_EQ(begun->Wait(), 128 + SIGKILL);
  server_.Query("harvest",
                "INSERT INTO PageClaims VALUES (7, 7); INSERT INTO FinishedPages VALUES (8, 0)");
  std::vector<std::unique_ptr<Program>> workers;
  for (const char* name : {"w1", "w2"})
    workers.push_back(Start(command, name));
  for (const std::unique_ptr<Program>& worker : workers) {
    ASSERT_EQ(worker->Wait(), 0) << worker->StandardError();
    EXPECT_THAT(worker->StandardError(),
                HasSubstr("velkor-harvest: warning: the database URI holds a password, which "
                          "every user of this machine can read in the process list; keep it in "
                          "~/.pgpass or in the environment variable PGPASSWORD instead.\n"));
    EXPECT_THAT(worker->StandardError(), Not(HasSubstr("sslmode")));
  }
  const std::string once = SingleRun(marketplace);
  for (const char* name : {"w1", "w2"})
    EXPECT_EQ(Output(name), once) << name;
}

// With one row per shop, workers never list or fetch a shop twice, and the
// rows are numbered without gaps. Which occurrence of a shop keeps its row may
// depend on timing, so the shops are compared as a set.
TEST_F(SharedHarvestTest, OneRowPerShopHoldsAcrossWorkers) {
  StandInMarketplace::Options options = Market();
  options.sameShopsForEveryKeyword = true;
  StandInMarketplace marketplace(options);
  std::vector<std::unique_ptr<Program>> workers;
  for (const char* name : {"w1", "w2", "w3"})
    workers.push_back(Start(WorkerCommand(marketplace, {"--unique"}, "rows.jsonl"), name));
  for (const std::unique_ptr<Program>& worker : workers)
    ASSERT_EQ(worker->Wait(), 0) << worker->StandardError();
  for (const auto& [target, count] : Counted(marketplace.Targets()))
    EXPECT_EQ(count, 1) << target;

  const std::vector<std::pair<std::string, std::string>> rows = NumberedShops("w1");
  std::set<std::string> shops;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].first, std::to_string(i + 1));
    EXPECT_TRUE(shops.insert(rows[i].second).second) << rows[i].second << " twice";
  }
  EXPECT_GE(shops.size(), 4u);
  SingleRun(marketplace, {"--unique"}, "rows.jsonl");
  std::set<std::string> singleShops;
  for (const auto& [number, shop] : NumberedShops("once"))
    singleShops.insert(shop);
  EXPECT_EQ(shops, singleShops);
  EXPECT_EQ(Output("w2", "rows.jsonl"), Output("w1", "rows.jsonl"));
  EXPECT_EQ(Output("w3", "rows.jsonl"), Output("w1", "rows.jsonl"));
}

// A results page that fails stops every worker: the one it failed for ends
// with 1, and the other, half-way through a page of its own, finishes its
// entry, claims nothing more and ends with 1 too. Each writes what is finished,
// which the whole harvest begins with. Run again, a worker resumes with that
// page.
TEST_F(SharedHarvestTest, AFailedResultsPageStopsEveryWorkerAndARerunResumes) {
  StandInMarketplace::Options options;  // 20 shops a page: four seconds of pauses
  options.failingKeyword = u"T恤";
  StandInMarketplace marketplace(options);
  const std::vector<std::string> command = HarvestCommand(
      marketplace,
      {"--journal", server_.Uri("harvest"), "--pages", "2", "--output", "rows.csv", kKeywords});
  // The first takes 女装's first page and then T恤's first, which fails while
  // the second is half-way through 女装's second.
  std::unique_ptr<Program> failing = Start(command, "failing");
  AwaitEntries(*failing, 10);
  std::unique_ptr<Program> stopped = Start(command, "stopped");
  EXPECT_EQ(failing->Wait(), 1) << failing->StandardError();
  EXPECT_THAT(failing->StandardError(), HasSubstr("500"));
  EXPECT_EQ(stopped->Wait(), 1) << stopped->StandardError();
  EXPECT_THAT(stopped->StandardError(), HasSubstr("has stopped: a results page failed"));

  marketplace.SetFailingKeyword(u"");
  Program rerun(command, Folder("rerun"));
  ASSERT_EQ(rerun.Wait(), 0) << rerun.StandardError();
  Program once(HarvestCommand(marketplace, {"--pages", "2", "--output", "rows.csv", kKeywords}),
               Folder("once"));
  ASSERT_EQ(once.Wait(), 0) << once.StandardError();
  const std::string whole = Output("once");
  EXPECT_EQ(Output("rerun"), whole);
  for (const char* name : {"failing", "stopped"}) {
    const std::string finished = Output(name);
    EXPECT_GT(ReadCsvWithPython(folder_ / name / "rows.csv").size(), 1u) << name;
    EXPECT_TRUE(whole.starts_with(finished))
        << name << " wrote rows the harvest does not begin with";
  }
}

// A finished harvest run again writes its rows without a request, in any
// form. A worker given another harvest is refused before any request; so is a
// password the server does not take, and the password is never shown.
TEST_F(SharedHarvestTest, AFinishedHarvestIsWrittenAgainAndAnotherIsRefusedWithoutARequest) {
  StandInMarketplace marketplace(Market());
  const std::vector<std::string> first = HarvestCommand(
      marketplace,
      {"--journal", server_.Uri("harvest"), "--pages", "1", "--output", "rows.csv", "女装"});
  Program finished(first, Folder("first"));
  ASSERT_EQ(finished.Wait(), 0) << finished.StandardError();
  const std::size_t requests = marketplace.Log().size();

  Program again(first, Folder("again"));
  ASSERT_EQ(again.Wait(), 0) << again.StandardError();
  EXPECT_EQ(Output("again"), Output("first"));
  Program asJsonLines(
      HarvestCommand(marketplace, {"--journal", server_.Uri("harvest"), "--output", "rows.jsonl"}),
      Folder("again"));
  ASSERT_EQ(asJsonLines.Wait(), 0) << asJsonLines.StandardError();
  EXPECT_EQ(NumberedShops("again").size(),
            ReadCsvWithPython(folder_ / "first" / "rows.csv").size() - 1);
  EXPECT_EQ(marketplace.Log().size(), requests);

  Program other(WorkerCommand(marketplace), Folder("other"));
  EXPECT_EQ(other.Wait(), 2);
  EXPECT_THAT(other.StandardError(), HasSubstr("holds another harvest"));
  EXPECT_THAT(other.StandardError(), HasSubstr("velkor:***@127.0.0.1"));

  std::string wrong = server_.Uri("harvest");
  wrong.replace(wrong.find(PostgresServer::kPassword), PostgresServer::kPassword.size(),
                "Not-The-Password-4242");
  Program refused(HarvestCommand(marketplace, {"--journal", wrong, "--output", "rows.csv", "女装"}),
                  Folder("refused"));
  EXPECT_EQ(refused.Wait(), 1);
  EXPECT_THAT(refused.StandardError(), HasSubstr("password authentication failed"));
  EXPECT_THAT(refused.StandardError(), Not(HasSubstr("Not-The-Password-4242")));
  EXPECT_EQ(marketplace.Log().size(), requests);
}

// A database that goes away mid-run, and stays away through the worker's two
// further tries, ends the worker with a clear failure; run again once the
// database is back, it resumes to one run's result.
TEST_F(SharedHarvestTest, ALostDatabaseEndsTheWorkerAndARerunResumes) {
  StandInMarketplace marketplace(Market());
  {
    Program worker(WorkerCommand(marketplace), Folder("worker"));
    AwaitEntries(worker, 3);
    server_.Stop();
    EXPECT_EQ(worker.Wait(), 1);
    EXPECT_THAT(worker.StandardError(), HasSubstr("velkor:***@127.0.0.1"));
    EXPECT_THAT(worker.StandardError(), Not(HasSubstr(std::string(PostgresServer::kPassword))));
  }
  server_.Start();
  Program again(WorkerCommand(marketplace), Folder("worker"));
  ASSERT_EQ(again.Wait(), 0) << again.StandardError();
  EXPECT_EQ(Output("worker"), SingleRun(marketplace));
}

// A worker whose connection is cut mid-page, or whose server restarts, makes
// it again and asks again after 1 s (and 5 s): it keeps its page, since nobody
// took it meanwhile, and writes one run's result, each shop requested once.
TEST_F(SharedHarvestTest, AWorkerThatLosesItsDatabaseForAMomentGoesOn) {
  enum class Loss { Terminated, Restarted };
  for (const Loss loss : {Loss::Terminated, Loss::Restarted}) {
    SCOPED_TRACE(loss == Loss::Terminated ? "terminated" : "restarted");
    server_.Query("postgres", "DROP DATABASE IF EXISTS harvest");
    server_.CreateDatabase("harvest");
    StandInMarketplace marketplace(Market());
    const std::string folder = loss == Loss::Terminated ? "terminated" : "restarted";
    Program worker(WorkerCommand(marketplace), Folder(folder));
    AwaitEntries(worker, 3);
    if (loss == Loss::Terminated) {
      EXPECT_EQ(server_.Query("harvest",
                              "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                              "WHERE application_name = 'velkor'"),
                "1\n");
    } else {
      server_.Stop();
      std::this_thread::sleep_for(2s);
      server_.Start();
    }
    ASSERT_EQ(worker.Wait(), 0) << worker.StandardError();
    for (const auto& [target, count] : Counted(marketplace.Targets()))
      EXPECT_EQ(count, 1) << target;
    EXPECT_EQ(Output(folder), SingleRun(marketplace));
  }
}

// A worker that has nothing left to claim waits for the pages other workers
// hold; stopped while it waits, it writes what is finished.
TEST_F(SharedHarvestTest, AWorkerWaitsForOthersAndCtrlCWritesWhatIsFinished) {
  StandInMarketplace marketplace;  // 20 shops a page: four seconds of pauses
  const std::vector<std::string> command = HarvestCommand(
      marketplace,
      {"--journal", server_.Uri("harvest"), "--pages", "2", "--output", "rows.csv", "女装"});
  std::unique_ptr<Program> busy = Start(command, "busy");
  AwaitEntries(*busy, 22);  // on its second and last page
  std::unique_ptr<Program> waiting = Start(command, "waiting");
  const auto limit = std::chrono::steady_clock::now() + 30s;
  while (waiting->StandardError().find("Waiting for 1 results pages that other workers hold") ==
             std::string::npos &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(5ms);
  waiting->Signal(SIGINT);
  EXPECT_EQ(waiting->Wait(), 130) << waiting->StandardError();
  ASSERT_EQ(busy->Wait(), 0) << busy->StandardError();

  const CsvRows finished = ReadCsvWithPython(folder_ / "waiting" / "rows.csv");
  const CsvRows whole = ReadCsvWithPython(folder_ / "busy" / "rows.csv");
  ASSERT_GE(finished.size(), 2u) << "the first page's rows";
  ASSERT_GT(whole.size(), finished.size());
  EXPECT_TRUE(std::equal(finished.begin(), finished.end(), whole.begin()))
      << "the first page's rows, as the whole harvest numbers them";
}

// A shop page that answers 503 on every try holds its results page back for
// the rest of the run, as a page without entries: the worker that met it ends
// with 4, and nobody asks for the page again. The next run of the workers asks
// for that page and that shop only, and writes one untroubled run's result.
TEST_F(SharedHarvestTest, AnUnavailableShopIsFetchedByTheNextRunOfTheWorkers) {
  StandInMarketplace::Options options = Market();
  const StandInMarketplace::ShopPlace failing{u"女装", 1, 1};
  options.unavailableShop = failing;
  StandInMarketplace marketplace(options);
  const std::vector<std::string> command = WorkerCommand(marketplace, {"--retry-waits", "0.01"});
  std::vector<int> statuses;
  {
    std::vector<std::unique_ptr<Program>> workers;
    for (const char* name : {"w1", "w2"})
      workers.push_back(Start(command, name));
    for (const std::unique_ptr<Program>& worker : workers) {
      statuses.push_back(worker->Wait());
      EXPECT_THAT(statuses.back(), AnyOf(0, 4)) << worker->StandardError();
      if (statuses.back() == 4) {
        EXPECT_THAT(worker->StandardError(),
                    HasSubstr("velkor-harvest: completed, except 1 shops whose pages could not be "
                              "fetched for now; the same command run again fetches them"));
      }
    }
  }
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{0, 4}));
  const std::string shop = marketplace.ShopTarget(failing);
  ASSERT_FALSE(shop.empty());
  std::map<std::string, int> firstRun = Counted(marketplace.Targets());
  EXPECT_EQ(firstRun.at(shop), 5);
  for (const auto& [target, count] : firstRun) {
    if (target != shop) {
      EXPECT_EQ(count, 1) << target;
    }
  }

  marketplace.SetUnavailableShop(std::nullopt);
  const std::size_t before = marketplace.Targets().size();
  {
    std::vector<std::unique_ptr<Program>> workers;
    for (const char* name : {"w1", "w2"})
      workers.push_back(Start(command, name));
    for (const std::unique_ptr<Program>& worker : workers)
      EXPECT_EQ(worker->Wait(), 0) << worker->StandardError();
  }
  const std::vector<std::string> all = marketplace.Targets();
  const std::vector<std::string> secondRun(all.begin() + static_cast<std::ptrdiff_t>(before),
                                           all.end());
  ASSERT_EQ(secondRun.size(), 2u);
  EXPECT_THAT(secondRun[0], HasSubstr("&s=20"));
  EXPECT_EQ(secondRun[1], shop);

  const std::string once = SingleRun(marketplace);
  for (const char* name : {"w1", "w2"})
    EXPECT_EQ(Output(name), once) << name;
}

}  // namespace
}  // namespace velkor::test
