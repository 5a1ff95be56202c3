// A harvest of 2 keywords x 3 pages in the real window (offscreen) against the
// stand-in marketplace at VELKOR_MARKETPLACE (an http://127.0.0.1:port that
// bench/run-harvest starts in a process of its own), beside the sum of the
// 200 ms pauses that the run must make. Reports the wall time, the run's own
// overhead over the pauses, the process's CPU time (user and system, less
// swayed by a busy machine) and its peak memory.
// Beside it, one keyword over 2 pages against the hostile stand-in at
// VELKOR_HOSTILE_MARKETPLACE, which ends with the failure of its stalled
// second page; reports the process's CPU time and peak memory. Each runs in a
// process of its own (--benchmark_filter), so that each figure is its run's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/Utf.h"
#include "ui/Desktop.h"
#include "ui/QtText.h"
#include "ui/Unit1.h"

namespace {

constexpr int kKeywords = 2;
constexpr int kPages = 3;
constexpr int kEntriesHandledPerPage = 20;
constexpr double kPauseSeconds = 0.2;

// Closes the completion box at once, as a user who is waiting for it would.
class AnsweringDesktop : public velkor::Desktop {
 public:
  void RunBox(QMessageBox& box) override { lastBox = box.text(); }
  QString lastBox;
};

rusage ProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

double PeakMemoryMegabytes() {
  return static_cast<double>(ProcessUsage().ru_maxrss) / 1024.0;
}

double CpuSeconds() {
  const rusage usage = ProcessUsage();
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_HarvestTwoKeywordsThreePages(benchmark::State& state) {
  const char* endpoint = std::getenv("VELKOR_MARKETPLACE");
  if (endpoint == nullptr) {
    state.SkipWithError("VELKOR_MARKETPLACE is not set; bench/run-harvest sets it");
    return;
  }
  const double pauses = kKeywords * kPages * kEntriesHandledPerPage * kPauseSeconds;
  double wall = 0;
  for (auto _ : state) {
    velkor::TForm1 form(nullptr, {velkor::FromUtf8(endpoint), u"taobao.com"});
    auto desktop = std::make_unique<AnsweringDesktop>();
    AnsweringDesktop& answers = *desktop;
    form.SetDesktop(std::move(desktop));
    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("连衣裙|T恤"));
    form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::number(kPages));
    const auto start = std::chrono::steady_clock::now();
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (answers.lastBox != QStringLiteral("任务完成。") ||
        form.Results().Count() != kKeywords * kPages * 12) {
      state.SkipWithError("the harvest did not run to its end with the rows expected");
    }
  }
  state.counters["wall_s"] = wall;
  state.counters["pauses_s"] = pauses;
  state.counters["overhead_pct"] = (wall - pauses) / pauses * 100.0;
  state.counters["cpu_s"] = CpuSeconds();
  state.counters["peak_MB"] = PeakMemoryMegabytes();
}
BENCHMARK(BM_HarvestTwoKeywordsThreePages)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The rows that the well-behaved shops of the hostile page give, the read
// time-out that ends its stalls soon, and the short wait before each of
// their repeats.
constexpr int kHostileRows = 13;
constexpr std::chrono::milliseconds kShortReadTimeOut{1000};
constexpr std::chrono::milliseconds kShortRetryWait{10};

void BM_HarvestHostileMarketplace(benchmark::State& state) {
  const char* endpoint = std::getenv("VELKOR_HOSTILE_MARKETPLACE");
  if (endpoint == nullptr) {
    state.SkipWithError("VELKOR_HOSTILE_MARKETPLACE is not set; bench/run-harvest sets it");
    return;
  }
  for (auto _ : state) {
    velkor::FetcherSettings fetcher;
    fetcher.ReadTimeout = kShortReadTimeOut;
    velkor::RetrySettings retry;
    retry.Waits = {kShortRetryWait};
    velkor::TForm1 form(nullptr, {velkor::FromUtf8(endpoint), u"taobao.com"}, fetcher, retry);
    auto desktop = std::make_unique<AnsweringDesktop>();
    AnsweringDesktop& answers = *desktop;
    form.SetDesktop(std::move(desktop));
    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("女装"));
    form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("2"));
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    if (answers.lastBox != QStringLiteral("Read timed out.") ||
        form.Results().Count() != kHostileRows) {
      // The box and the count name the fault.
      const std::string ending = "the hostile harvest ended with the box \"" +
                                 answers.lastBox.toStdString() + "\" and " +
                                 std::to_string(form.Results().Count()) + " rows";
      state.SkipWithError(ending.c_str());
    }
  }
  state.counters["cpu_s"] = CpuSeconds();
  state.counters["peak_MB"] = PeakMemoryMegabytes();
}
BENCHMARK(BM_HarvestHostileMarketplace)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
