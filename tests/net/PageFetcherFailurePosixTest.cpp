/*
 * Drives PageFetcher against sockets that misbehave: a scripted server that resets its
 * connections, and a listener that leaves a connect unanswered. Both tests compare the failure's
 * message; the second also counts message pump calls made during the wait.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "FetcherTestSupport.h"
#include "support/ScriptedServer.h"

namespace velkor {
namespace {

using namespace std::chrono_literals;
using test::ScriptedConnection;
using test::ScriptedServer;

// A Windows server under Wine cannot reset a connection (its SO_LINGER of 0
// ends it gracefully), so these run on Linux only.
TEST(PageFetcherFailure, ReportsAConnectionTheServerResets) {
  const ScriptedServer::Script scripts[] = {
      [](ScriptedConnection& c) { c.Reset(); },
      [](ScriptedConnection& c) {
        c.ReadRequest();
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nsome");
        // Gives the head and the first 4 of 100000 bytes time to arrive, since a reset can discard
        // data the client has not read yet.
        c.Stall(100ms);
        c.Reset();
      },
  };
  for (const auto& script : scripts) {
    ScriptedServer server(script);
    PageFetcher fetcher(TestSettings());
    EXPECT_EQ(FailureOf(fetcher, server.Url()).Message(),
              u"Socket Error # 10054\r\nConnection reset by peer.");
  }
}

TEST(PageFetcherFailure, GivesUpAConnectAfterTheConnectTimeOut) {
  // A listener whose backlog is full leaves further connects unanswered.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::vector<int> fillers;
  // Non-blocking, so that connect returns at once even when the queue is already full. The sockets
  // stay open until the fetch has failed, to keep it full.
  for (int i = 0; i < 4; ++i) {
    fillers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), length);
  }
  FetcherSettings settings = TestSettings();
  settings.ConnectTimeout = 1s;
  int ticks = 0;
  settings.MessagePump = [&] { ++ticks; };
  PageFetcher fetcher(settings);
  EXPECT_EQ(FailureOf(fetcher, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/")
                .Message(),
            u"Connect timed out.");
  EXPECT_GE(ticks, 2);
  for (int filler : fillers)
    close(filler);
  close(listener);
}

}  // namespace
}  // namespace velkor
