// The sort by sales with its fixed sequence of n(n+1)/2 comparisons, against
// the same sequence with a conversion that allocates for every text.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "harvest/ResultList.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

std::u16string Ascii(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Sales counts as results pages show them: mostly small, a few large,
// repeated values common.
ResultList RowsWithRealisticSales(int count) {
  std::mt19937 random(20150624);
  std::lognormal_distribution<double> sales(4.0, 2.0);
  ResultList list;
  for (int i = 0; i < count; ++i) {
    ShopRecord record;
    record.RowNumber = Ascii(std::to_string(i + 1));
    record.Sales = Ascii(std::to_string(static_cast<long>(std::min(sales(random), 2.0e6))));
    record.ShopTitle = u"连衣裙:某某旗舰店";
    list.Append(record, u"http://");
  }
  return list;
}

double Comparisons(int n) {
  return static_cast<double>(n) * (n + 1) / 2;
}

void BM_SortBySales(benchmark::State& state) {
  const ResultList unsorted = RowsWithRealisticSales(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ResultList list = unsorted;
    state.ResumeTiming();
    list.SortBySales();
    benchmark::DoNotOptimize(list.Row(0).Sales.data());
  }
  state.counters["per_comparison"] = benchmark::Counter(
      Comparisons(unsorted.Count()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The straightforward conversion: a UTF-8 copy of the text, then std::stoi.
int AllocatingValue(const std::u16string& text) {
  return std::stoi(ToUtf8(text));
}

void BM_SortWithAllocatingConversion(benchmark::State& state) {
  const ResultList unsorted = RowsWithRealisticSales(static_cast<int>(state.range(0)));
  std::vector<ShopRecord> rows;
  for (int i = 0; i < unsorted.Count(); ++i)
    rows.push_back(unsorted.GetRow(i));
  const int n = unsorted.Count();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ShopRecord> list = rows;
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      for (int j = i; j < n; ++j) {
        if (AllocatingValue(list[i].Sales) < AllocatingValue(list[j].Sales))
          std::swap(list[i], list[j]);
      }
    }
    benchmark::DoNotOptimize(list[0].Sales.data());
  }
  state.counters["per_comparison"] = benchmark::Counter(
      Comparisons(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SortBySales)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortWithAllocatingConversion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkor

BENCHMARK_MAIN();
