// Export of result rows to a saved workbook, every cell through the automation
// layer by member name. bench/run-export sets it beside openpyxl's write-only
// mode on the same rows, which this program writes out with --write-rows.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "export/Save2Excel.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

// Rows as a harvest leaves them: Chinese titles, addresses and business
// texts, ASCII ids, digit strings and web addresses.
class ShopRows : public ExportRows {
 public:
  explicit ShopRows(int count) {
    static const char16_t* const kCities[] = {u"浙江 杭州", u"广东 广州", u"上海", u"江苏 苏州",
                                              u"福建 泉州"};
    static const char16_t* const kBusiness[] = {u"女装 连衣裙 半身裙", u"男装 T恤 衬衫",
                                                u"童装 亲子装", u"箱包 皮具 钱包"};
    std::mt19937 random(20150624);
    for (int i = 0; i < count; ++i) {
      const std::u16string n = FromUtf8(std::to_string(i + 1));
      rows_.push_back({u"连衣裙:某某旗舰店" + n, u"tb_seller_" + n, kCities[random() % 5],
                       FromUtf8(std::to_string(random() % 100000)),
                       FromUtf8(std::to_string(13800000000ULL + random() % 100000000)),
                       kBusiness[random() % 4], u"shop" + n + u".taobao.com"});
    }
  }

  int Count() const override { return static_cast<int>(rows_.size()); }
  ExportRow GetRow(int index) const override { return rows_[static_cast<std::size_t>(index)]; }

  void WriteTabSeparated(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    for (const ExportRow& row : rows_) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        out << (i ? "\t" : "") << ToUtf8(row[i]);
      }
      out << '\n';
    }
  }

 private:
  std::vector<ExportRow> rows_;
};

void Export(const ShopRows& rows, const std::string& path) {
  if (!ExportToExcel(rows, FromUtf8(path), [](bool) {})) {
    throw std::runtime_error("the spreadsheet application did not start");
  }
}

void BM_ExportToExcel(benchmark::State& state) {
  const ShopRows rows(static_cast<int>(state.range(0)));
  const test::TempDir dir;
  const std::string path = (dir / "shops.xlsx").string();
  for (auto _ : state) {
    Export(rows, path);
  }
  state.counters["cells/s"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * 7 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportToExcel)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkor

// --write-rows PATH N: the rows as tab-separated UTF-8 lines, for the comparison.
// --export-once N PATH: one export, for a measure of peak memory.
int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  if (mode == "--write-rows") {
    velkor::ShopRows(std::stoi(argv[3])).WriteTabSeparated(argv[2]);
    return 0;
  }
  if (mode == "--export-once") {
    velkor::Export(velkor::ShopRows(std::stoi(argv[2])), argv[3]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
