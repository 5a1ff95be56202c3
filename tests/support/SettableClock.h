#pragma once

#include <chrono>

namespace velkor {

// A clock that stands still until the test moves it.
class SettableClock {
 public:
  using Time = std::chrono::system_clock::time_point;

  explicit SettableClock(Time start) : now_(start) {}

  Time operator()() const { return now_; }
  void Set(Time moment) { now_ = moment; }
  void Advance(std::chrono::system_clock::duration by) { now_ += by; }

 private:
  Time now_;
};

}  // namespace velkor
