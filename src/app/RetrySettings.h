#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace velkor {

// The numbers of the waits and repeats; the defaults are the programs'.
struct RetrySettings {
  // The waits before the first, second, ... repeat of a request that failed in
  // a way that passes and did not say how long to wait; the last one stands for
  // any repeat beyond the list. Each wait is drawn between half of it and all of it.
  std::vector<std::chrono::milliseconds> Waits{std::chrono::seconds(15), std::chrono::seconds(30),
                                               std::chrono::seconds(60), std::chrono::seconds(120)};
  // The longest one wait; a longer "Retry-After" is not waited for.
  std::chrono::milliseconds MaxWait = std::chrono::seconds(600);
  // A request goes out at most this often: the first time and its repeats.
  int MostSends = 5;
  // The moment a "Retry-After" date is measured from when its response has no "Date".
  std::function<std::chrono::sys_seconds()> Now = [] {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  };
  // The pause after an entry grows to at most this after a 429 or 503 ...
  std::chrono::milliseconds MostPause = std::chrono::seconds(10);
  // ... and shrinks again after this many entries in a row without one.
  int CalmEntries = 20;
};

}  // namespace velkor
