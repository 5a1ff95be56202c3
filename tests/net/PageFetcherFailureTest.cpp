#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "FetcherTestSupport.h"
#include "ScriptedServer.h"

namespace velkor {
namespace {

using namespace std::chrono_literals;
using test::HttpResponse;
using test::ScriptedConnection;
using test::ScriptedServer;

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

TEST(PageFetcherFailure, ReportsEachFailureWithItsMessage) {
  const std::string longLine(16385, 'a');
  const struct {
    ScriptedServer::Script Script;
    std::u16string Message;
  } cases[] = {
      {[](ScriptedConnection& c) { c.ReadRequest(); }, u"Connection Closed Gracefully."},
      {[](ScriptedConnection& c) { c.Reset(); },
       u"Socket Error # 10054\r\nConnection reset by peer."},
      {[](ScriptedConnection& c) {
         c.ReadRequest();
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nsome");
         c.Stall(100ms);
         c.Reset();
       },
       u"Socket Error # 10054\r\nConnection reset by peer."},
      {[&](ScriptedConnection& c) {
         c.ReadRequest();
         c.Send("HTTP/1.1 200 OK\r\nX-Long: " + longLine + "\r\n\r\n");
       },
       u"Max line length exceeded."},
      {[&](ScriptedConnection& c) {
         c.ReadRequest();
         c.Send("HTTP/1.1 200 OK\r\nX-Huge: " + std::string(200000, 'h') + "\r\n\r\n");
       },
       u"Max line length exceeded."},
      {[&](ScriptedConnection& c) {
         c.ReadRequest();
         c.Send("HTTP/1.1 200 " + longLine + "\r\n\r\n");
       },
       u"Max line length exceeded."},
      {[&](ScriptedConnection& c) {
         c.ReadRequest();
         std::string head = "HTTP/1.1 200 OK\r\n";
         for (int i = 0; i < 400; ++i)
           head += "X-" + std::to_string(i) + ": " + std::string(1000, 'v') + "\r\n";
         c.Send(head + "\r\n");
       },
       u"Max line length exceeded."},
  };
  for (const auto& c : cases) {
    ScriptedServer server(c.Script);
    PageFetcher fetcher(TestSettings());
    EXPECT_EQ(FailureOf(fetcher, server.Url()).Message(), c.Message);
  }
}

TEST(PageFetcherFailure, AcceptsLinesOfTheLongestLength) {
  ScriptedServer server([](ScriptedConnection& c) {
    c.ReadRequest();
    c.Send(HttpResponse("HTTP/1.1 200 OK", {"X-Long: " + std::string(16384 - 8, 'a')}, "ok"));
  });
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"ok");
}

TEST(PageFetcherFailure, ReportsConnectionAndNameFailures) {
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(FailureOf(fetcher, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/").Message(),
            u"Socket Error # 10061\r\nConnection refused.");
  // Another scheme takes the current port.
  EXPECT_EQ(FailureOf(fetcher, "gopher://shop.test/").Message(),
            u"Socket Error # 10061\r\nConnection refused.");
  EXPECT_EQ(FailureOf(fetcher, "http://shop.example/").Message(),
            u"Socket Error # 11001\r\nHost not found.");
  EXPECT_EQ(FailureOf(fetcher, "http://[::1:zz]/").Message(),
            u"Socket Error # 11001\r\nHost not found.");
  PageFetcher fresh(TestSettings());
  EXPECT_EQ(FailureOf(fresh, "gopher://shop.test/").Message(), u"Unknown Protocol");
}

TEST(PageFetcherFailure, GivesUpAConnectAfterTheConnectTimeOut) {
  // A listener whose backlog is full leaves further connects unanswered.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::vector<int> fillers;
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

TEST(PageFetcherFailure, NeverSendsARequestAgainOnAReusedConnection) {
  ScriptedServer server([](ScriptedConnection& c) {
    c.ReadRequest();
    c.Send(HttpResponse("HTTP/1.1 200 OK", {}, "first"));
    c.ReadRequest();
  });
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/one"))), u"first");
  EXPECT_EQ(FailureOf(fetcher, server.Url("/two")).Message(), u"Connection Closed Gracefully.");
  EXPECT_EQ(server.ConnectionCount(), 1);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(PageFetcherPump, ServesTheWindowWhileAResponseStalls) {
  ScriptedServer server([](ScriptedConnection& c) {
    c.ReadRequest();
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nsl");
    c.Stall(2s);
    c.Send("ow");
    c.Trickle("!", 1, 10ms);
  });
  FetcherSettings settings = TestSettings();
  int ticks = 0;
  settings.MessagePump = [&] { ++ticks; };
  PageFetcher fetcher(settings);
  EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"slow!");
  EXPECT_GE(ticks, 3);
}

TEST(PageFetcherPump, RefusesASecondGetWhileOneIsInProgress) {
  ScriptedServer server([](ScriptedConnection& c) {
    while (const std::optional<std::string> request = c.ReadRequest()) {
      c.Stall(300ms);
      c.Send(HttpResponse("HTTP/1.1 200 OK", {}, "done"));
    }
  });
  FetcherSettings settings = TestSettings();
  std::function<void()> nested;
  settings.MessagePump = [&] {
    if (nested)
      std::exchange(nested, nullptr)();
  };
  PageFetcher fetcher(settings);
  bool refused = false;
  nested = [&] {
    try {
      fetcher.Get(Utf16(server.Url("/nested")));
    } catch (const std::logic_error&) {
      refused = true;
    }
  };
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/outer"))), u"done");
  EXPECT_TRUE(refused);
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/again"))), u"done");
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(PageFetcherPump, AFailureInThePumpEndsTheFetchAndLeavesNoConnection) {
  ScriptedServer server([](ScriptedConnection& c) {
    while (c.ReadRequest()) {
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab");
      c.Stall(300ms);
      c.Send("cd");
    }
  });
  FetcherSettings settings = TestSettings();
  bool fail = true;
  settings.MessagePump = [&] {
    if (std::exchange(fail, false))
      throw Failure(u"handler failed");
  };
  PageFetcher fetcher(settings);
  EXPECT_THROW(fetcher.Get(Utf16(server.Url())), Failure);
  EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"abcd");
  EXPECT_EQ(server.ConnectionCount(), 2);
}

}  // namespace
}  // namespace velkor
