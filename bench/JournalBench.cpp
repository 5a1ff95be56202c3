// The journal's own time for one handled entry, as a harvest spends it: its
// share of claiming the page, the entry's transaction with its row, and its
// share of finishing the page. A journal file in SQLite (each entry synced to
// disk) beside a harvest shared in PostgreSQL on this machine (over TCP on
// loopback, as a worker on another machine would reach it over its network).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "harvest/SearchUrl.h"
#include "journal/PostgresJournal.h"
#include "journal/SqliteJournal.h"
#include "platform/AsciiText.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

// Enough pages that no iteration runs out of them.
constexpr int kPages = 100000;

HarvestSettings Settings() {
  return {u"连衣裙",
          kPages,
          u"不限",
          u"所有地区",
          u"不限",
          ContactPriority::PhoneFirst,
          u"http://127.0.0.1:8080",
          /*unique=*/true};
}

// One results page of kShopsPerPage entries, each with a row, as the run
// tells a journal about it.
void HandlePage(Journal& journal, int pageIndex) {
  const PagePlace page{0, pageIndex};
  if (!journal.TakesPage(page))
    return;
  journal.PageBegun(page, u"http://127.0.0.1:8080/search");
  journal.PageCut(page, kShopsPerPage);
  for (int entry = 1; entry <= kShopsPerPage; ++entry) {
    if (journal.HandledBefore(page, entry))
      continue;
    const std::u16string shop =
        u"shop" + DecimalText(pageIndex) + u"-" + DecimalText(entry) + u".taobao.com";
    const bool takes = journal.TakesShop(shop);
    HandledEntry handled{page, entry, shop, std::nullopt};
    if (takes)
      handled.Row =
          ShopRecord{DecimalText(entry), u"连衣裙:某某旗舰店", u"某某旗舰店", u"浙江 杭州", u"1234",
                     u"13800138000",     u"女装 连衣裙",       shop};
    journal.EntryHandled(handled);
  }
  journal.PageFinished(page);
}

void MeasurePages(benchmark::State& state, Journal& journal) {
  int page = 0;
  for (auto _ : state)
    HandlePage(journal, page++);
  state.counters["per_entry"] = benchmark::Counter(
      kShopsPerPage, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SqliteJournalPage(benchmark::State& state) {
  test::TempDir folder;
  SqliteJournal journal(folder / "bench.journal");
  journal.Begin(Settings());
  MeasurePages(state, journal);
}
BENCHMARK(BM_SqliteJournalPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// With the argument 0 the server does not wait for its disk: what is left is
// the round trips and the server's own work.
void BM_PostgresJournalPage(benchmark::State& state) {
  const test::PostgresServer server(state.range(0) != 0
                                        ? test::PostgresServer::Durability::AsAServerKeepsIt
                                        : test::PostgresServer::Durability::UntilTheTestEnds);
  server.CreateDatabase("bench");
  PostgresJournal journal(server.Uri("bench"), std::chrono::seconds(300));
  journal.Begin(Settings());
  MeasurePages(state, journal);
}
BENCHMARK(BM_PostgresJournalPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velkor

BENCHMARK_MAIN();
