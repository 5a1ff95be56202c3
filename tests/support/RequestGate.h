#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace velkor::test {

// Keeps a stand-in from answering one request, the heldRequest-th from 1 (0
// holds none), until Release or 30 s, so that a test can act while a fetch
// waits. The stand-in's onRequest calls Pass for every request.
class RequestGate {
 public:
  explicit RequestGate(std::size_t heldRequest) : heldRequest_(heldRequest) {}
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  void Pass() {
    std::unique_lock lock(mutex_);
    if (++requests_ == heldRequest_)
      opened_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
  }

  void Release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    opened_.notify_all();
  }

 private:
  const std::size_t heldRequest_;
  std::mutex mutex_;
  std::condition_variable opened_;
  std::size_t requests_ = 0;
  bool released_ = false;
};

}  // namespace velkor::test
