/*
 * Checks what PageFetcher makes of the answers it reads: redirects and their limit, cookies taken
 * on the way, statuses that become a FetchFailure, and the ways a body can be framed or cut short.
 * Answer serves request after request on one connection, while AnswerOnceAndClose sends raw bytes
 * once, so that the close can be part of the answer. The tests look at both ends: the text or
 * failure from the fetcher, and the requests the server recorded.
 */
#include <gtest/gtest.h>

#include "FetcherTestSupport.h"
#include "support/ScriptedServer.h"

namespace velkor {
namespace {

using test::HttpResponse;
using test::ScriptedConnection;
using test::ScriptedServer;

// Answers each request with what respond gives for its request line.
ScriptedServer::Script Answer(std::function<std::string(std::string_view requestLine)> respond) {
  // The callable is copied into the script, but whatever it captured by reference has to outlive
  // the server, as targetPort does in the test with two hosts.
  return [respond](ScriptedConnection& connection) {
    while (const std::optional<std::string> request = connection.ReadRequest())
      connection.Send(respond(std::string_view(*request).substr(0, request->find("\r\n"))));
  };
}

// Answers one request with the given bytes, then closes the connection.
ScriptedServer::Script AnswerOnceAndClose(std::string bytes) {
  return [bytes](ScriptedConnection& connection) {
    if (connection.ReadRequest())
      connection.Send(bytes);
  };
}

TEST(PageFetcherRedirects, FollowsFourteenAndFailsOnTheFifteenth) {
  ScriptedServer server(Answer([](std::string_view line) {
    // For "GET /r3 HTTP/1.1" the text after "/r" is "3 HTTP/1.1"; stoi stops at the space and
    // gives 3, so the answer points to /r4.
    const int step = std::stoi(std::string(line.substr(line.find("/r") + 2)));
    return HttpResponse("HTTP/1.1 302 Found", {"Location: /r" + std::to_string(step + 1)}, "moved");
  }));
  PageFetcher fetcher(TestSettings());
  const FetchFailure failure = FailureOf(fetcher, server.Url("/r0"));
  EXPECT_EQ(failure.Message(), u"Too many redirects.");
  EXPECT_FALSE(failure.StatusCode());
  const std::vector<std::string> requests = server.Requests();
  // /r0 to /r14 make 15 requests: 14 redirects were followed, and the fifteenth was read but not
  // followed.
  ASSERT_EQ(requests.size(), 15u);
  EXPECT_TRUE(requests.back().starts_with("GET /r14 HTTP/1.1\r\n"));
  EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(PageFetcherRedirects, FourteenRedirectsThenAPageGiveThePage) {
  ScriptedServer server(Answer([](std::string_view line) {
    const int step = std::stoi(std::string(line.substr(line.find("/r") + 2)));
    if (step == 14)
      return HttpResponse("HTTP/1.1 200 OK", {}, "arrived");
    // A Location without a slash is resolved against the current path: r1 seen from /r0 becomes
    // /r1.
    return HttpResponse("HTTP/1.1 301 Moved", {"Location: r" + std::to_string(step + 1)});
  }));
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/r0"))), u"arrived");
  EXPECT_EQ(server.Requests().size(), 15u);
}

TEST(PageFetcherRedirects, TakesCookiesFirstAndFollowsToAnotherHost) {
  // The target starts first because the origin's redirect has to name its port.
  ScriptedServer target(
      Answer([](std::string_view) { return HttpResponse("HTTP/1.1 200 OK", {}, "landed"); }));
  const std::string targetPort = std::to_string(target.Port());
  ScriptedServer origin(Answer([&](std::string_view line) {
    if (line.starts_with("GET /start "))
      return HttpResponse("HTTP/1.1 302 Found", {"Set-Cookie: seen=1; Domain=shop.test; Path=/",
                                                 "Location: /next/page?step=2"});
    // This form of Location keeps the scheme and changes host and port. The large body has to be
    // dealt with before the redirect is followed.
    return HttpResponse("HTTP/1.1 307 Temporary Redirect",
                        {"Location: //www.shop.test:" + targetPort + "/final"},
                        std::string(100000, 'b'));
  }));
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16("http://shop.test:" + std::to_string(origin.Port()) + "/start")),
            u"landed");
  const std::vector<std::string> originRequests = origin.Requests();
  ASSERT_EQ(originRequests.size(), 2u);
  EXPECT_TRUE(originRequests[1].starts_with("GET /next/page?step=2 HTTP/1.1\r\n"));
  // The cookie came with the redirect itself, so it has to be stored before the next request goes
  // out.
  EXPECT_NE(originRequests[1].find("\r\nCookie: seen=1\r\n"), std::string::npos);
  const std::vector<std::string> targetRequests = target.Requests();
  ASSERT_EQ(targetRequests.size(), 1u);
  EXPECT_TRUE(targetRequests[0].starts_with(
      "GET /final HTTP/1.1\r\nHost: www.shop.test:" + targetPort + "\r\n"));
  EXPECT_NE(targetRequests[0].find("\r\nCookie: seen=1\r\n"), std::string::npos);
  EXPECT_EQ(fetcher.CurrentTarget().Host, u"www.shop.test");
}

TEST(PageFetcherRedirects, ACutRedirectBodyDoesNotStopTheRedirect) {
  // Serves one request and ends, so the redirect's body stops after 5 of its 50 bytes and /whole
  // needs a second connection.
  ScriptedServer server([](ScriptedConnection& connection) {
    const std::optional<std::string> request = connection.ReadRequest();
    if (request && request->starts_with("GET /cut "))
      connection.Send("HTTP/1.1 302 Found\r\nLocation: /whole\r\nContent-Length: 50\r\n\r\nshort");
    else if (request)
      connection.Send(HttpResponse("HTTP/1.1 200 OK", {}, "whole"));
  });
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/cut"))), u"whole");
  EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST(PageFetcherStatus, FailsWithTheStatusLineAndKeepsTheErrorBody) {
  // A 304 is not followed even with a Location, a 302 without one has nowhere to go, and a 102
  // followed by the close counts as the final status. The message keeps the status line as sent,
  // double space included, with byte 0xE9 read as U+00E9. Of the 503 body only 7 of 100 bytes
  // come, and they are kept.
  const struct {
    std::string Response;
    std::u16string Message;
    std::optional<int> StatusCode;
    std::u16string ErrorBody;
  } cases[] = {
      {HttpResponse("HTTP/1.1 404 Not Found", {"Set-Cookie: after=404"}, "no such page"),
       u"HTTP/1.1 404 Not Found", 404, u"no such page"},
      {HttpResponse("HTTP/1.1 304 Not Modified", {"Location: /elsewhere"}),
       u"HTTP/1.1 304 Not Modified", 304, u""},
      {HttpResponse("HTTP/1.1 302 Found", {}, "nowhere to go"), u"HTTP/1.1 302 Found", 302,
       u"nowhere to go"},
      {HttpResponse("HTTP/1.1 500  Internal \xe9rror", {}, "oops"),
       u"HTTP/1.1 500  Internal \u00e9rror", 500, u"oops"},
      {"HTTP/1.1 503 Busy\r\nContent-Length: 100\r\n\r\npartial", u"HTTP/1.1 503 Busy", 503,
       u"partial"},
      {"HTTP/1.1 102 Processing\r\n\r\n", u"HTTP/1.1 102 Processing", 102, u""},
  };
  for (const auto& c : cases) {
    ScriptedServer server(AnswerOnceAndClose(c.Response));
    PageFetcher fetcher(TestSettings());
    const FetchFailure failure = FailureOf(fetcher, server.Url("/page"));
    EXPECT_EQ(failure.Message(), c.Message) << c.Response;
    EXPECT_EQ(failure.StatusCode(), c.StatusCode) << c.Response;
    EXPECT_EQ(failure.ErrorBody(), c.ErrorBody) << c.Response;
  }
}

TEST(PageFetcherStatus, SkipsAContinueHeadButTakesItsCookies) {
  ScriptedServer server(Answer([](std::string_view line) {
    if (line.starts_with("GET /first "))
      return "HTTP/1.1 100 Continue\r\nSet-Cookie: early=1\r\n\r\n" +
             HttpResponse("HTTP/1.1 200 OK", {}, "after continue");
    return HttpResponse("HTTP/1.1 200 OK", {}, "second");
  }));
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/first"))), u"after continue");
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/second"))), u"second");
  EXPECT_NE(server.Requests().at(1).find("\r\nCookie: early=1\r\n"), std::string::npos);
}

TEST(PageFetcherStatus, TakesTheCookiesOfAContinueHeadWhenTheServerThenCloses) {
  ScriptedServer server([](ScriptedConnection& connection) {
    while (const std::optional<std::string> request = connection.ReadRequest()) {
      if (request->starts_with("GET /first ")) {
        connection.Send("HTTP/1.1 100 Continue\r\nSet-Cookie: early=1\r\n\r\n");
        // Ends the connection with no final answer after the 100 head. The Get fails, yet the
        // cookie from that head has to go out with the next request.
        return;
      }
      connection.Send(HttpResponse("HTTP/1.1 200 OK", {}, "second"));
    }
  });
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(FailureOf(fetcher, server.Url("/first")).Message(), u"Connection Closed Gracefully.");
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/second"))), u"second");
  EXPECT_NE(server.Requests().back().find("\r\nCookie: early=1\r\n"), std::string::npos);
}

TEST(PageFetcherBody, ReadsEveryFraming) {
  // The chunks of 5, 6 and 1 bytes join to "chunked body", without the chunk extension or the
  // trailer. With Content-Length: 6 the bytes after "length" are left out, and with no length the
  // close ends the body. The gzip case expects the raw bytes; its explicit length of 4 is needed
  // because the last one is zero.
  const struct {
    std::string Response;
    std::u16string Text;
  } cases[] = {
      {HttpResponse("HTTP/1.1 200 OK", {"Transfer-Encoding: chunked"},
                    "5;ext=1\r\nchunk\r\n6\r\ned bod\r\n1\r\ny\r\n0\r\nX-Trailer: t\r\n\r\n"),
       u"chunked body"},
      {HttpResponse("HTTP/1.1 200 OK", {"Content-Length: 6"}, "lengthIGNORED"), u"length"},
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nuntil the end", u"until the end"},
      {HttpResponse("HTTP/1.1 204 No Content", {"Content-Length: 0"}), u""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", u""},
      {HttpResponse("HTTP/1.1 200 OK", {"Content-Encoding: gzip"},
                    std::string("\x1f\x8b\x08\x00", 4)),
       std::u16string(u"\u001f\u008b\u0008\u0000", 4)},
  };
  for (const auto& c : cases) {
    ScriptedServer server(AnswerOnceAndClose(c.Response));
    PageFetcher fetcher(TestSettings());
    EXPECT_EQ(fetcher.Get(Utf16(server.Url())), c.Text) << c.Response;
  }
}

TEST(PageFetcherBody, ABodyCutShortFailsAsAGracefulClose) {
  // In order: 9 of 100 bytes; a chunk of hexadecimal 10, that is 16 bytes, with only 4 sent; a
  // complete chunk without the final chunk of size 0; and a close before any byte of an answer.
  const std::string cuts[] = {
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nhalf",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nfull\r\n",
      "",
  };
  for (const std::string& cut : cuts) {
    ScriptedServer server(AnswerOnceAndClose(cut));
    PageFetcher fetcher(TestSettings());
    EXPECT_EQ(FailureOf(fetcher, server.Url()).Message(), u"Connection Closed Gracefully.") << cut;
  }
}

}  // namespace
}  // namespace velkor
