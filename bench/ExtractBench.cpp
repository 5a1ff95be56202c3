// Cutting a results page into shop entries and reading every entry's fields,
// on generated pages of 20 shops (about 300 KB) and 200 shops (about 3 MB).
// With --write-pages DIR it writes those pages as UTF-8 files instead, so that
// bench/run-extract can time other tools on the very same text.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "harvest/ShopMarkup.h"
#include "platform/Utf.h"
#include "support/MarketPages.h"

namespace velkor {
namespace {

constexpr int kShopCounts[] = {20, 200};
constexpr std::u16string_view kKeyword = u"女装";

test::GeneratedResultsPage PageOf(int shops) {
  test::MarketPageOptions options;
  options.ShopCount = shops;
  return test::GenerateResultsPage(options);
}

const test::GeneratedResultsPage& Page(int shops) {
  static const test::GeneratedResultsPage small = PageOf(20);
  static const test::GeneratedResultsPage large = PageOf(200);
  return shops == 20 ? small : large;
}

void BM_CutAndParseResultsPage(benchmark::State& state) {
  const test::GeneratedResultsPage& page = Page(static_cast<int>(state.range(0)));
  const std::u16string& domain = test::MarketPageOptions{}.MarketDomain;
  std::size_t shops = 0;
  for (auto _ : state) {
    shops = 0;
    for (const std::u16string_view entry : CutShopEntries(page.Text)) {
      const ShopRecord record = ParseShopEntry(entry, kKeyword, domain);
      shops += record.ShopUrl.empty() ? 0 : 1;
      benchmark::DoNotOptimize(record);
    }
  }
  if (shops != page.Shops.size()) {
    state.SkipWithError("the page's shops were not all read");
  }
  state.counters["utf8_bytes"] = static_cast<double>(ToUtf8(page.Text).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(page.Text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_CutAndParseResultsPage)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

int WritePages(const std::filesystem::path& folder) {
  for (const int shops : kShopCounts) {
    const auto path = folder / ("results-" + std::to_string(shops) + ".html");
    std::ofstream file(path, std::ios::binary);
    file << ToUtf8(Page(shops).Text);
    if (!file) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace
}  // namespace velkor

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-pages") == 0) {
    return velkor::WritePages(argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
