/*
 * Accepts clients on a loopback port, opens a connection to the target port for each, and passes
 * bytes both ways after a fixed delay. One thread does this in Serve: each turn polls the sockets,
 * queues what it read with a due time, then sends what has come due. The constructor has the port
 * listening before that thread starts, and the destructor wakes the thread through a pipe and
 * joins it. Meanwhile a mutex guards the pending action, and the round trip count is atomic.
 */
#include "support/DelayingRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velkor::test {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// Turns off Nagle's algorithm, which could hold back small chunks and add to the set delay.
void NoDelay(int socket) {
  const int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Bytes read from one side, due at the other; an empty chunk is the end.
struct Chunk {
  Clock::time_point due;
  std::string bytes;
};

// The delay is the same for every chunk, so held stays in due order and its front is the next to
// send.
struct Direction {
  int from = -1;
  int to = -1;
  std::deque<Chunk> held;
  bool ended = false;  // its end was read and is held or passed on
  bool done = false;   // its end was passed on
  bool fromClient = false;
};

// One client's connection and the relay's own to the server.
struct Pair {
  Direction up;    // client to server
  Direction down;  // server to client
  // Starts true so that a client's first bytes count as a round trip.
  bool answered = true;
};

}  // namespace

DelayingRelay::DelayingRelay(int targetPort, std::chrono::milliseconds oneWayDelay)
    : targetPort_(targetPort), delay_(oneWayDelay) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel choose; getsockname then reads the choice back into address.
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("the relay cannot listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

DelayingRelay::~DelayingRelay() {
  // The byte ends a poll that may have no timeout. The descriptors are closed only after the join,
  // since the thread uses them until then.
  const char stop = 0;
  (void)!write(wake_[1], &stop, 1);
  thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

// An action that has not run yet is replaced.
void DelayingRelay::OnNextRequest(std::function<void()> action) {
  const std::lock_guard lock(mutex_);
  onNextRequest_ = std::move(action);
}

void DelayingRelay::Serve() {
  std::list<Pair> pairs;
  for (;;) {
    // These two entries come first, so readers[i] belongs to watched[i + 2].
    std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    std::vector<Direction*> readers;
    Clock::time_point next = Clock::time_point::max();
    for (Pair& pair : pairs) {
      for (Direction* direction : {&pair.up, &pair.down}) {
        if (!direction->ended) {
          watched.push_back({direction->from, POLLIN, 0});
          readers.push_back(direction);
        }
        if (!direction->held.empty())
          next = std::min(next, direction->held.front().due);
      }
    }
    int timeout = -1;
    // Rounded up: with 0.4 ms left, a timeout of 0 would spin until the chunk is due. An overdue
    // chunk gives 0, and nothing held gives -1, which waits for a socket.
    if (next != Clock::time_point::max())
      timeout = static_cast<int>(std::max<long long>(
          0, std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count()));
    poll(watched.data(), watched.size(), timeout);
    if (watched[0].revents != 0)
      break;
    if (watched[1].revents & POLLIN) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in target = Loopback(targetPort_);
      if (client >= 0 && server >= 0 &&
          connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        NoDelay(client);
        NoDelay(server);
        // A list keeps its elements in place, so the pointers in readers stay valid. The new pair
        // is first polled on the next turn.
        Pair& pair = pairs.emplace_back();
        pair.up.from = pair.down.to = client;
        pair.up.to = pair.down.from = server;
        pair.up.fromClient = true;
      } else {
        close(client);
        close(server);
      }
    }
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < readers.size(); ++i) {
      if (watched[i + 2].revents == 0)
        continue;
      Direction& direction = *readers[i];
      char buffer[65536];
      const ssize_t got = read(direction.from, buffer, sizeof buffer);
      // An end or a read error queues an empty chunk, so the end waits its turn behind the bytes
      // read before it.
      direction.held.push_back({now + delay_, std::string(buffer, got > 0 ? got : 0)});
      direction.ended = got <= 0;
      if (got > 0 && direction.fromClient) {
        std::function<void()> action;
        {
          const std::lock_guard lock(mutex_);
          // Taken out under the lock so that it runs once, but called after the lock is released,
          // so it may itself call OnNextRequest.
          action = std::exchange(onNextRequest_, nullptr);
        }
        if (action)
          action();
      }
    }
    for (Pair& pair : pairs) {
      for (Direction* direction : {&pair.up, &pair.down}) {
        while (!direction->held.empty() && direction->held.front().due <= Clock::now()) {
          const std::string& bytes = direction->held.front().bytes;
          if (bytes.empty()) {
            // Closes only the sending half, as the other direction may still carry bytes.
            shutdown(direction->to, SHUT_WR);
            direction->done = true;
          } else {
            // Chunks sent up, up, down, up count as 2: the second finds answered false, and the
            // fourth finds it true again.
            if (direction == &pair.up && pair.answered)
              ++roundTrips_;
            pair.answered = direction == &pair.down;
            for (std::size_t sent = 0; sent < bytes.size();) {
              const ssize_t wrote =
                  send(direction->to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
              if (wrote <= 0)
                break;
              sent += static_cast<std::size_t>(wrote);
            }
          }
          direction->held.pop_front();
        }
      }
    }
    pairs.remove_if([](const Pair& pair) {
      if (!pair.up.done || !pair.down.done)
        return false;
      // Both directions use the same two sockets, so closing those of up closes the pair.
      close(pair.up.from);
      close(pair.up.to);
      return true;
    });
  }
  for (const Pair& pair : pairs) {
    close(pair.up.from);
    close(pair.up.to);
  }
}

}  // namespace velkor::test
