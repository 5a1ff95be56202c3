#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace velkor::test {

// A TCP relay on 127.0.0.1 that holds every chunk it reads for a fixed time
// before it passes it on, each way: a server that many milliseconds away, as
// across a network, with none of a network's losses. This kernel has no netem.
// It also counts the round trips: each time a client sends after its server
// answered, or sends first.
class DelayingRelay {
 public:
  DelayingRelay(int targetPort, std::chrono::milliseconds oneWayDelay);
  ~DelayingRelay();
  DelayingRelay(const DelayingRelay&) = delete;
  DelayingRelay& operator=(const DelayingRelay&) = delete;

  int Port() const { return port_; }
  long long RoundTrips() const { return roundTrips_.load(); }
  // Runs action on the relay's thread as soon as a client's next bytes
  // arrive, before they are passed on: with a statement on its way, say.
  void OnNextRequest(std::function<void()> action);

 private:
  void Serve();

  int targetPort_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<long long> roundTrips_{0};
  std::mutex mutex_;
  std::function<void()> onNextRequest_;
  std::thread thread_;
};

}  // namespace velkor::test
