#pragma once

#include <chrono>

namespace velkor {

// The pause after each entry, slowed by a server that says it is busy: after
// a 429 or a 503 it doubles, up to a most; after a run of calm entries it
// halves, never below the fixed pause.
class Pace {
 public:
  Pace(std::chrono::milliseconds most, int calmEntries) : most_(most), calmEntries_(calmEntries) {}

  // A response said 429 or 503.
  void Throttled() { throttled_ = true; }
  // The pause after the entry just handled, never shorter than fixed.
  std::chrono::milliseconds AfterEntry(std::chrono::milliseconds fixed);

 private:
  std::chrono::milliseconds most_;
  int calmEntries_;
  std::chrono::milliseconds current_{0};
  bool throttled_ = false;
  int calm_ = 0;
};

}  // namespace velkor
