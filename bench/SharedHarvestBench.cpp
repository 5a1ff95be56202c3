// One harvest of 2 keywords x 4 pages x 20 shops (32 s of mandated pauses)
// shared by 1, 2 and 4 velkor-harvest workers through a PostgreSQL server on
// this machine, against one stand-in marketplace that serves them all: the
// wall time, the speed-up against one worker, and each worker's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Utf.h"
#include "support/PostgresServer.h"
#include "support/StandInMarketplace.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

constexpr int kPagesPerKeyword = 4;
constexpr double kPausesSeconds = 2 * kPagesPerKeyword * 20 * 0.2;

// Starts one worker in its own folder and returns its process id without waiting. The pointers in
// argv refer to the caller's strings, and the array is finished before the fork, so the child has
// nothing left to allocate.
pid_t StartWorker(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string where = folder.string();
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The folder change makes relative names such as rows.csv land apart for each worker. It also
    // comes before execv, so a relative program path would be looked up from there.
    if (chdir(where.c_str()) != 0 || !freopen("stderr", "w", stderr))
      _exit(127);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output inherited
    // from the parent, and 127 makes the parent report a failed worker.
    _exit(127);
  }
  return pid;
}

// Wall times of the runs so far, by the number of workers.
std::map<int, double>& WallTimes() {
  static std::map<int, double> times;
  return times;
}

void BM_SharedHarvest(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const test::PostgresServer server(test::PostgresServer::Durability::AsAServerKeepsIt);
  double wall = 0;
  double peakMb = 0;
  for (auto _ : state) {
    // The name depends only on the number of workers. With a fresh server per run and a single
    // iteration, it is created once.
    const std::string database = "harvest" + std::to_string(workers);
    server.CreateDatabase(database);
    const test::StandInMarketplace marketplace;
    const test::TempDir folder;
    const std::vector<std::string> command = {VELKOR_HARVEST,
                                              "--search-endpoint",
                                              ToUtf8(marketplace.SearchEndpoint()),
                                              "--journal",
                                              server.Uri(database),
                                              "--pages",
                                              std::to_string(kPagesPerKeyword),
                                              "--output",
                                              "rows.csv",
                                              "女装|T恤"};
    // The clock starts after the database and the marketplace are up, so wall leaves out their
    // start-up, which the benchmark's own time includes.
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> running;
    for (int i = 0; i < workers; ++i) {
      const std::filesystem::path own = folder / ("worker" + std::to_string(i));
      std::filesystem::create_directory(own);
      running.push_back(StartWorker(command, own));
    }
    // Waiting begins only when all the workers are running; waiting inside the loop above would
    // run them one after another.
    for (const pid_t pid : running) {
      int status = 0;
      rusage usage{};
      // wait4 gives the usage of this one child, so peakMb is the largest single worker's peak,
      // not a sum. After a failure the loop goes on, so the remaining workers are still waited
      // for.
      if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("a worker failed");
      peakMb = std::max(peakMb, static_cast<double>(usage.ru_maxrss) / 1024);
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  WallTimes()[workers] = wall;
  state.counters["wall_s"] = wall;
  // The pauses shared out evenly: 32, 16 and 8 s for 1, 2 and 4 workers.
  state.counters["pauses_s"] = kPausesSeconds / workers;
  state.counters["peak_MB_per_worker"] = peakMb;
  // The speed-up needs the single-worker run first, which is why Arg(1) is registered first; if a
  // filter leaves it out, the counter is missing. With 34 s alone and 17 s for two, it is 2.0.
  if (WallTimes().contains(1))
    state.counters["speedup"] = WallTimes()[1] / wall;
}
BENCHMARK(BM_SharedHarvest)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace velkor

BENCHMARK_MAIN();
