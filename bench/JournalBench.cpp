// The journal's own time for one handled entry, as a harvest spends it: its
// share of claiming the page, the entry's statements with its row, and its
// share of finishing the page. A journal file in SQLite (each entry synced to
// disk) beside a harvest shared in PostgreSQL on this machine, over TCP on
// loopback, and through a relay that holds every chunk 10 ms each way, as a
// worker on another network meets its database. Also the claim of the next
// results page of a 1,000-page harvest through that relay, at its first page
// and at its last, with every page before it finished.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "harvest/SearchUrl.h"
#include "journal/PostgresJournal.h"
#include "journal/SqliteJournal.h"
#include "platform/AsciiText.h"
#include "support/DelayingRelay.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFarAway = 10ms;

SearchSettings Settings(int pages) {
  return {.KeywordListText = u"连衣裙",
          .ShopType = u"不限",
          .Region = u"所有地区",
          .RatingThreshold = u"不限",
          .PageCount = pages,
          .ContactPriority = ContactPriority::PhoneFirst,
          .SearchEndpoint = u"http://127.0.0.1:8080",
          .Unique = true};
}

// One full results page, kShopsPerPage entries each with a row, as the run
// tells a journal about it.
void HandlePage(Journal& journal, const PagePlace& page) {
  journal.PageFetched(page);
  for (int entry = 1; entry <= kShopsPerPage; ++entry) {
    const EntryPlace place{page, entry};
    if (journal.HandledBefore(place))
      continue;
    const std::u16string shop =
        u"shop" + DecimalText(page.PageIndex) + u"-" + DecimalText(entry) + u".taobao.com";
    const bool takes = journal.TakesShop(place, shop);
    HandledEntry handled{place, shop, std::nullopt};
    if (takes)
      handled.Row =
          ShopRecord{DecimalText(entry), u"连衣裙:某某旗舰店", u"某某旗舰店", u"浙江 杭州", u"1234",
                     u"13800138000",     u"女装 连衣裙",       shop};
    journal.RecordEntry(handled, /*finishesPage=*/entry == kShopsPerPage);
  }
}

// Enough pages that no iteration runs out of them.
constexpr int kPages = 100000;

void MeasurePages(benchmark::State& state, Journal& journal,
                  const test::DelayingRelay* relay = nullptr) {
  journal.BeginPass(1, kPages);
  const long long tripsBefore = relay ? relay->RoundTrips() : 0;
  for (auto _ : state) {
    if (const std::optional<PagePlace> page = journal.NextPage())
      HandlePage(journal, *page);
  }
  state.counters["per_entry"] = benchmark::Counter(
      kShopsPerPage, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (relay)
    state.counters["round_trips_per_entry"] =
        benchmark::Counter(static_cast<double>(relay->RoundTrips() - tripsBefore) / kShopsPerPage,
                           benchmark::Counter::kAvgIterations);
}

void BM_SqliteJournalPage(benchmark::State& state) {
  test::TempDir folder;
  SqliteJournal journal(folder / "bench.journal");
  journal.Begin(Settings(kPages));
  MeasurePages(state, journal);
}
BENCHMARK(BM_SqliteJournalPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: whether the server waits for its disk (without, what is left is
// the round trips and the server's own work), and the relay's delay each way
// in milliseconds, 0 for none.
void BM_PostgresJournalPage(benchmark::State& state) {
  const test::PostgresServer server(state.range(0) != 0
                                        ? test::PostgresServer::Durability::AsAServerKeepsIt
                                        : test::PostgresServer::Durability::UntilTheTestEnds);
  server.CreateDatabase("bench");
  std::unique_ptr<test::DelayingRelay> relay;
  std::string uri = server.Uri("bench");
  if (state.range(1) != 0) {
    relay = std::make_unique<test::DelayingRelay>(server.Port(),
                                                  std::chrono::milliseconds(state.range(1)));
    uri = server.Uri("bench", relay->Port());
  }
  PostgresJournal journal(uri, std::chrono::seconds(300));
  journal.Begin(Settings(kPages));
  MeasurePages(state, journal, relay.get());
}
BENCHMARK(BM_PostgresJournalPage)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, kFarAway.count()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The claim of page n of a 1,000-page harvest whose pages before n are
// finished, 10 ms away: its wall time and round trips, each iteration from
// the same state.
void BM_PostgresClaimNextPage(benchmark::State& state) {
  constexpr int kHarvestPages = 1000;
  const int page = static_cast<int>(state.range(0));
  const test::PostgresServer server(test::PostgresServer::Durability::AsAServerKeepsIt);
  server.CreateDatabase("bench");
  const test::DelayingRelay relay(server.Port(), kFarAway);
  PostgresJournal journal(server.Uri("bench", relay.Port()), std::chrono::seconds(300));
  journal.Begin(Settings(kHarvestPages));
  server.Query("bench",
               "INSERT INTO FinishedPages (KeywordIndex, PageIndex) "
               "SELECT 0, p FROM generate_series(0, " +
                   std::to_string(page - 2) + ") p");
  // The first claim of a worker also settles what earlier runs left.
  journal.NextPage();
  journal.Release();
  long long trips = 0;
  for (auto _ : state) {
    const long long before = relay.RoundTrips();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<PagePlace> claimed = journal.NextPage();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    trips += relay.RoundTrips() - before;
    if (!claimed || claimed->PageIndex != page - 1)
      state.SkipWithError("another page was claimed");
    journal.Release();
  }
  state.counters["round_trips"] =
      benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PostgresClaimNextPage)
    ->Arg(1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_PostgresClaimNextPage)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
}  // namespace velkor

BENCHMARK_MAIN();
