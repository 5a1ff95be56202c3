/*
 * Pins down how PageFetcher fails and recovers: the messages for broken answers, the time-outs,
 * the body limit, exceptions thrown from the message pump or the receive hook, and a Get made
 * while another runs. Scripted loopback servers play the other side, and short limits in
 * FetcherSettings keep the waits brief. Where a test goes on with a second Get on the same
 * fetcher, the server's connection count tells whether the old connection was dropped or kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "FetcherTestSupport.h"
#include "support/LoopbackPort.h"
#include "support/ScriptedServer.h"

namespace velkor {
namespace {

using namespace std::chrono_literals;
using test::HttpResponse;
using test::ScriptedConnection;
using test::ScriptedServer;

// The first connection gets the answer under test, every later one the page
// "next", so that a test sees the fetcher work again after a failure.
ScriptedServer::Script AnswerThenNext(const ScriptedServer::Script& answer) {
  // The answer is captured by reference, so it must outlive the server that runs this script. Each
  // connection serves one request and then ends.
  return [&answer](ScriptedConnection& connection) {
    if (!connection.ReadRequest())
      return;
    if (connection.Number() == 1)
      answer(connection);
    else
      connection.Send(HttpResponse("HTTP/1.1 200 OK", {}, "next"));
  };
}

TEST(PageFetcherFailure, ReportsEachFailureWithItsMessage) {
  // One character past 16384, the longest line that AcceptsLinesOfTheLongestLength gets through,
  // so a line that holds it is too long whatever else is in it.
  const std::string longLine(16385, 'a');
  const struct {
    ScriptedServer::Script Script;
    std::u16string Message;
  } cases[] = {
      {[](ScriptedConnection& c) { c.ReadRequest(); }, u"Connection Closed Gracefully."},
      {[&](ScriptedConnection& c) {
         c.ReadRequest();
         c.Send("HTTP/1.1 200 OK\r\nX-Long: " + longLine + "\r\n\r\n");
       },
       u"Max line length exceeded."},
      {[&](ScriptedConnection& c) {
         c.ReadRequest();
         // Also beyond the 100 KB that libcurl itself accepts for one header line, so its own
         // error has to end in the same message as the fetcher's limit.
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
         // Each line has about 1000 characters, far below the line limit; the 400 KB they add up
         // to is what fails, with the same message.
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
    // "X-Long: " is 8 characters, so the whole line is exactly 16384 without its line end.
    c.Send(HttpResponse("HTTP/1.1 200 OK", {"X-Long: " + std::string(16384 - 8, 'a')}, "ok"));
  });
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"ok");
}

TEST(PageFetcherFailure, ReportsConnectionAndNameFailures) {
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(
      FailureOf(fetcher, "http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()) + "/")
          .Message(),
      u"Socket Error # 10061\r\nConnection refused.");
  // Another scheme takes the current port.
  EXPECT_EQ(FailureOf(fetcher, "gopher://shop.test/").Message(),
            u"Socket Error # 10061\r\nConnection refused.");
  EXPECT_EQ(FailureOf(fetcher, "http://shop.example/").Message(),
            u"Socket Error # 11001\r\nHost not found.");
  // A malformed IPv6 literal is reported like a name that does not resolve.
  EXPECT_EQ(FailureOf(fetcher, "http://[::1:zz]/").Message(),
            u"Socket Error # 11001\r\nHost not found.");
  // This fetcher has had no URL before and so has no current port to lend. The URL that was
  // refused on the earlier port above now fails on its scheme.
  PageFetcher fresh(TestSettings());
  EXPECT_EQ(FailureOf(fresh, "gopher://shop.test/").Message(), u"Unknown Protocol");
}

TEST(PageFetcherFailure, NeverSendsARequestAgainOnAReusedConnection) {
  ScriptedServer server([](ScriptedConnection& c) {
    c.ReadRequest();
    c.Send(HttpResponse("HTTP/1.1 200 OK", {}, "first"));
    // Reads the second request and ends without an answer. libcurl by itself tries again when a
    // reused connection closes before any byte of the answer, which would show here as a second
    // connection and a third request.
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
    // The 5 bytes come as 2, 2 and 1, with two seconds of silence after the first part; the pump
    // has to keep running through it.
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
    // The exchange empties nested before calling it, so the inner Get is tried once and later pump
    // calls, including those of the last Get, do nothing.
    if (nested)
      std::exchange(nested, nullptr)();
  };
  PageFetcher fetcher(settings);
  bool refused = false;
  // Set only now because it needs the fetcher, which was built with a pump that looks at nested by
  // reference.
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
  // Just /outer and /again arrived: the refused Get sent nothing, and it did not disturb the fetch
  // it interrupted.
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
    // Only the first pump call throws, so the second Get runs through with the same pump.
    if (std::exchange(fail, false))
      throw Failure(u"handler failed");
  };
  PageFetcher fetcher(settings);
  EXPECT_THROW(fetcher.Get(Utf16(server.Url())), Failure);
  EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"abcd");
  // The first connection may still owe the rest of its answer, which would mix into the next page
  // if it were reused.
  EXPECT_EQ(server.ConnectionCount(), 2);
}

// A server that sends nothing for longer than the read time-out fails the fetch,
// whether it is silent from the start, stalls inside the head or inside the
// body; a trickle that never pauses that long does not. The time-out closes
// the connection, the window is served meanwhile, and the next Get works.
TEST(PageFetcherFailure, GivesUpAReadAfterTheReadTimeOut) {
  const struct {
    const char* What;
    std::function<void(ScriptedConnection&)> Answer;
    std::optional<std::u16string> Text;
  } cases[] = {
      {"silent", [](ScriptedConnection& c) { c.Stall(900ms); }, std::nullopt},
      {"stall in the head",
       [](ScriptedConnection& c) {
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n");
         c.Stall(900ms);
       },
       std::nullopt},
      {"stall in the body",
       [](ScriptedConnection& c) {
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nsome");
         c.Stall(900ms);
         c.Send("more");
       },
       std::nullopt},
      {"trickle",
       [](ScriptedConnection& c) {
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n");
         c.Trickle("steady", 1, 250ms);
       },
       u"steady"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ScriptedServer server(AnswerThenNext(c.Answer));
    FetcherSettings settings = TestSettings();
    // Lies between the 250 ms pauses of the trickle and the 900 ms stalls, so the stalls trip it
    // and the trickle does not.
    settings.ReadTimeout = 600ms;
    int ticks = 0;
    settings.MessagePump = [&] { ++ticks; };
    PageFetcher fetcher(settings);
    const auto started = std::chrono::steady_clock::now();
    if (c.Text) {
      EXPECT_EQ(fetcher.Get(Utf16(server.Url())), *c.Text);
    } else {
      EXPECT_EQ(FailureOf(fetcher, server.Url()).Message(), u"Read timed out.");
      // Measured before the next Get, so the bound covers the failed one alone: 600 ms for the
      // time-out and 800 ms of slack.
      EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
      EXPECT_GE(ticks, 2);
      EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"next");
      EXPECT_EQ(server.ConnectionCount(), 2);
    }
    // For the trickle this shows that the time-out restarts as bytes come: the whole body takes
    // longer than 600 ms and still arrives.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 600ms);
  }
}

// A redirect whose body does not begin within 5 seconds is followed without
// it, on a new connection; it neither waits for the read time-out nor fails.
TEST(PageFetcherFailure, FollowsARedirectWhoseBodyNeverBegins) {
  ScriptedServer server([](ScriptedConnection& c) {
    if (!c.ReadRequest())
      return;
    if (c.Number() == 1) {
      c.Send("HTTP/1.1 302 Found\r\nLocation: /there\r\nContent-Length: 5\r\n\r\n");
      // None of the 5 promised bytes is sent, and the connection is held open so that the client
      // has to be the one that gives up.
      c.AwaitClose(20s);
    } else {
      c.Send(HttpResponse("HTTP/1.1 200 OK", {}, "there"));
    }
  });
  FetcherSettings settings = TestSettings();
  // Twice the 5 second wait for a redirect's body, so that a total below 9 seconds cannot come
  // from the read time-out.
  settings.ReadTimeout = 10s;
  PageFetcher fetcher(settings);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/here"))), u"there");
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 5s);
  EXPECT_LT(took, 9s);
  EXPECT_EQ(server.ConnectionCount(), 2);
}

// A failure raised inside libcurl's header or body callback travels out of Get
// as it was raised, and the fetcher serves the next Get on a new connection.
TEST(PageFetcherFailure, AFailureInsideACallbackLeavesGetAndTheFetcherSound) {
  ScriptedServer server([](ScriptedConnection& c) {
    while (c.ReadRequest()) {
      c.Send("HTTP/1.1 200 OK\r\nX-One: 1\r\nContent-Length: 12\r\n\r\n");
      // Pieces of 4 bytes with pauses between them make 12 bytes arrive as about three blocks,
      // which the case of the third body block needs.
      c.Trickle("abcdefghijkl", 4, 30ms);
    }
  });
  const struct {
    Received Where;
    int Nth;
  } cases[] = {
      {Received::HeaderLine, 1},
      {Received::HeaderLine, 3},
      {Received::BodyBlock, 1},
      {Received::BodyBlock, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Where == Received::HeaderLine ? "header line " : "body block ") +
                 std::to_string(c.Nth));
    int seen = 0;
    bool armed = true;
    FetcherSettings settings = TestSettings();
    settings.ReceiveHook = [&](Received what, std::string_view) {
      // The order of the conditions matters: seen grows only while armed and only for the wanted
      // kind, so Nth counts header lines or body blocks, not both together.
      if (armed && what == c.Where && ++seen == c.Nth)
        throw std::bad_alloc();
    };
    PageFetcher fetcher(settings);
    // One server serves all the cases, so the count is compared with its value at the start of the
    // case: one connection for the Get that threw, one for the next.
    const int connections = server.ConnectionCount();
    EXPECT_THROW(fetcher.Get(Utf16(server.Url())), std::bad_alloc);
    armed = false;
    EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"abcdefghijkl");
    EXPECT_EQ(server.ConnectionCount(), connections + 2);
  }
}

// Sends the head, then body bytes until the client goes.
void SendEndlessly(ScriptedConnection& c, std::string_view head, std::string_view piece) {
  if (c.Send(head)) {
    while (c.Send(piece)) {
    }
  }
}

// Frames the bytes as one chunk: the size in hexadecimal, a line end, the bytes, a line end. A
// piece of 1000 bytes begins with "3e8".
std::string Chunk(std::string_view bytes) {
  char size[20];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + std::string(bytes) + "\r\n";
}

// A body of more bytes than the limit fails the fetch as soon as they have
// come, whatever its framing and status, and its connection is closed; a body
// of exactly the limit is a page, on a connection that stays open.
TEST(PageFetcherFailure, ABodyPastTheLimitFailsAtOnceAndClosesTheConnection) {
  constexpr std::size_t kLimit = 100000;
  const std::string piece(1000, 'x');
  const struct {
    const char* What;
    std::function<void(ScriptedConnection&)> Answer;
    std::optional<std::u16string> Text;
  } cases[] = {
      {"exactly the limit",
       [](ScriptedConnection& c) {
         c.Send(HttpResponse("HTTP/1.1 200 OK", {}, std::string(kLimit, 'x')));
       },
       Utf16(std::string(kLimit, 'x'))},
      {"one byte more",
       [](ScriptedConnection& c) {
         c.Send(HttpResponse("HTTP/1.1 200 OK", {}, std::string(kLimit + 1, 'x')));
       },
       std::nullopt},
      {"endless until the close",
       [&](ScriptedConnection& c) { SendEndlessly(c, "HTTP/1.1 200 OK\r\n\r\n", piece); },
       std::nullopt},
      {"endless chunks",
       [&](ScriptedConnection& c) {
         SendEndlessly(c, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", Chunk(piece));
       },
       std::nullopt},
      {"endless redirect body",
       [&](ScriptedConnection& c) {
         SendEndlessly(c, "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n", piece);
       },
       std::nullopt},
      {"endless error body",
       [&](ScriptedConnection& c) { SendEndlessly(c, "HTTP/1.1 404 Not Found\r\n\r\n", piece); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Declared before the server because its script uses the flag by reference.
    bool answered = false;
    ScriptedServer server([&](ScriptedConnection& connection) {
      while (connection.ReadRequest()) {
        // The flag belongs to the server, not to a connection, so the next request gets "next" on
        // either a kept or a new connection. AnswerThenNext would not do, since it ends each
        // connection after one request.
        if (!std::exchange(answered, true))
          c.Answer(connection);
        else
          connection.Send(HttpResponse("HTTP/1.1 200 OK", {}, "next"));
      }
    });
    FetcherSettings settings = TestSettings();
    settings.MaxBodyBytes = kLimit;
    std::size_t received = 0;
    settings.ReceiveHook = [&](Received what, std::string_view data) {
      if (what == Received::BodyBlock)
        received += data.size();
    };
    PageFetcher fetcher(settings);
    if (c.Text) {
      EXPECT_EQ(fetcher.Get(Utf16(server.Url())), *c.Text);
    } else {
      EXPECT_EQ(FailureOf(fetcher, server.Url()).Message(), u"Response too large.");
      // The block that crosses the limit may be counted whole, hence the allowance of 32768 bytes.
      EXPECT_LE(received, kLimit + 32768) << "reading stopped with the block past the limit";
    }
    EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"next");
    EXPECT_EQ(server.ConnectionCount(), c.Text ? 1 : 2);
  }
}

// Sends the bytes in pieces, one every 100 ms, until they are sent or the
// client has gone; false when it has gone.
bool Drip(ScriptedConnection& c, std::string_view bytes, std::size_t piece) {
  // The min keeps remove_prefix within the view at the end: 10 bytes in pieces of 4 go as 4, 4 and
  // 2.
  for (; !bytes.empty(); bytes.remove_prefix(std::min(piece, bytes.size()))) {
    c.Stall(100ms);
    if (!c.Send(bytes.substr(0, piece)))
      return false;
  }
  return true;
}

// A fetch that has not ended within the total time-out fails, though bytes
// keep coming within the read time-out, also when its time went on redirects;
// the next Get works on a new connection.
TEST(PageFetcherFailure, GivesUpAFetchAfterTheTotalTimeOut) {
  const struct {
    const char* What;
    std::function<void(ScriptedConnection&)> Answer;
  } cases[] = {
      {"drip",
       [](ScriptedConnection& c) {
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n");
         // 40 bytes at 100 ms each take 4 seconds, with no pause near the 600 ms read time-out but
         // far past the 1500 ms in total.
         Drip(c, std::string(40, 'd'), 1);
       }},
      {"drip of header lines",
       [](ScriptedConnection& c) {
         std::string lines;
         for (int i = 0; i < 40; ++i)
           lines += "X-h: v\r\n";
         c.Send("HTTP/1.1 200 OK\r\n");
         // One whole header line per step, again 40 steps. The empty line that would end the head
         // is not sent.
         Drip(c, lines, std::strlen("X-h: v\r\n"));
       }},
      {"slow redirects",
       [](ScriptedConnection& c) {
         // AnswerThenNext has already read the first request, so the loop answers before it reads.
         // Each redirect body takes 8 x 100 ms, so the 1500 ms run out in the second one; a limit
         // that restarted with each redirect would not run out at all.
         do {
           c.Send("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 8\r\n\r\n");
           if (!Drip(c, "redirect", 1))
             return;
         } while (c.ReadRequest());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ScriptedServer server(AnswerThenNext(c.Answer));
    FetcherSettings settings = TestSettings();
    settings.ReadTimeout = 600ms;
    settings.TotalTimeout = 1500ms;
    PageFetcher fetcher(settings);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(fetcher, server.Url()).Message(), u"Read timed out.");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 3500ms) << "the answer would have taken 4 seconds";
    EXPECT_EQ(fetcher.Get(Utf16(server.Url())), u"next");
    EXPECT_EQ(server.ConnectionCount(), 2);
  }
}

}  // namespace
}  // namespace velkor
