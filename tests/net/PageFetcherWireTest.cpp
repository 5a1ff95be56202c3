#include <gtest/gtest.h>

#include "FetcherTestSupport.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"

namespace velkor {
namespace {

using test::HttpResponse;
using test::ScriptedConnection;
using test::ScriptedServer;

// Answers every request on every connection with the same keep-alive response.
ScriptedServer::Script AnswerAll(std::string response) {
  return [response](ScriptedConnection& connection) {
    while (connection.ReadRequest())
      connection.Send(response);
  };
}

constexpr std::string_view kAccept =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";

TEST(PageFetcherWire, SendsExactlyTheRequestHead) {
  ScriptedServer server(AnswerAll(HttpResponse("HTTP/1.1 200 OK", {}, "fine")));
  PageFetcher fetcher(TestSettings());
  const std::string port = std::to_string(server.Port());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/s?q=%E4%B8%AD+x&k=%2B#top"))), u"fine");
  fetcher.SetUserAgent(u"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
  fetcher.Get(Utf16("http://shop.test:" + port + "/\u5e97?\u00e9 x"));

  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "GET /s?q=%E4%B8%AD+x&k=%2B HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" +
                             std::string(kAccept) +
                             "Accept-Encoding: identity\r\n"
                             "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
  EXPECT_EQ(requests[1], "GET /???%20x HTTP/1.1\r\nHost: shop.test:" + port + "\r\n" +
                             std::string(kAccept) +
                             "Accept-Encoding: identity\r\n"
                             "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; "
                             "WOW64; Trident/5.0)\r\n\r\n");
}

TEST(PageFetcherWire, ResolvesEachUrlAgainstTheCurrentTarget) {
  ScriptedServer server(AnswerAll(HttpResponse("HTTP/1.1 200 OK")));
  PageFetcher fetcher(TestSettings());
  fetcher.SetUserAgent(u"");
  const std::string port = std::to_string(server.Port());
  const struct {
    std::string Url;
    std::string RequestLine;
    std::string Host;
  } steps[] = {
      {"http://shop.test:" + port + "/a/b/page?x=1", "GET /a/b/page?x=1", "shop.test:" + port},
      {"../c/./d?y=2#f", "GET /a/c/./d?y=2", "shop.test:" + port},
      {"e/", "GET /a/c/./e/", "shop.test:" + port},
      {"//cdn.test:" + port + "\\img\\x.png", "GET /img/x.png", "cdn.test:" + port},
      {"http://user:secret@shop.test:" + port, "GET /", "shop.test:" + port},
      {"?only", "GET /?only", "shop.test:" + port},
  };
  for (const auto& step : steps)
    fetcher.Get(Utf16(step.Url));
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), std::size(steps));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].substr(0, requests[i].find(" HTTP/1.1\r\n")), steps[i].RequestLine);
    EXPECT_NE(requests[i].find("\r\nHost: " + steps[i].Host + "\r\n"), std::string::npos)
        << requests[i];
    EXPECT_EQ(requests[i].find("secret"), std::string::npos);
  }
  EXPECT_EQ(fetcher.CurrentTarget().Query, u"only");
}

TEST(PageFetcherWire, KeepsOneConnectionWhileTheServerAllowsIt) {
  ScriptedServer server([](ScriptedConnection& connection) {
    while (const std::optional<std::string> request = connection.ReadRequest()) {
      if (request->starts_with("GET /close "))
        connection.Send(HttpResponse("HTTP/1.1 200 OK", {"Connection: close"}, "x"));
      else if (request->starts_with("GET /proxy-close "))
        connection.Send(HttpResponse("HTTP/1.1 200 OK", {"Proxy-Connection: close"}, "x"));
      else
        connection.Send(HttpResponse("HTTP/1.1 200 OK", {}, "x"));
    }
  });
  ScriptedServer other(AnswerAll(HttpResponse("HTTP/1.1 200 OK", {}, "o")));
  PageFetcher fetcher(TestSettings());
  fetcher.Get(Utf16(server.Url("/one")));
  fetcher.Get(Utf16(server.Url("/two")));
  EXPECT_EQ(server.ConnectionCount(), 1);
  fetcher.Get(Utf16(server.Url("/close")));
  fetcher.Get(Utf16(server.Url("/proxy-close")));
  EXPECT_EQ(server.ConnectionCount(), 2);
  fetcher.Get(Utf16(server.Url("/after")));
  EXPECT_EQ(server.ConnectionCount(), 3);
  // Another host closes the connection; coming back opens a new one.
  EXPECT_EQ(fetcher.Get(Utf16(other.Url())), u"o");
  fetcher.Get(Utf16(server.Url("/back")));
  EXPECT_EQ(server.ConnectionCount(), 4);
  EXPECT_EQ(other.ConnectionCount(), 1);
}

TEST(PageFetcherWire, SendsCookieBytesBackAsTheyCame) {
  ScriptedServer server([](ScriptedConnection& connection) {
    while (const std::optional<std::string> request = connection.ReadRequest()) {
      connection.Send(HttpResponse(
          "HTTP/1.1 200 OK",
          {"Set-Cookie: token=\xe4\xb8\xad\xff; Path=/", "Set-Cookie: plain=1; Path=/"}, "x"));
    }
  });
  PageFetcher fetcher(TestSettings());
  fetcher.Get(Utf16(server.Url("/")));
  fetcher.Get(Utf16(server.Url("/")));
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].find("Cookie:"), std::string::npos);
  EXPECT_NE(requests[1].find("\r\nCookie: token=\xe4\xb8\xad\xff; plain=1\r\n\r\n"),
            std::string::npos)
      << requests[1];
}

TEST(PageFetcherWire, TakesCookiesFromErrorResponsesToo) {
  ScriptedServer server([](ScriptedConnection& connection) {
    while (const std::optional<std::string> request = connection.ReadRequest()) {
      if (request->starts_with("GET /missing "))
        connection.Send(HttpResponse("HTTP/1.1 404 Not Found", {"Set-Cookie: lost=1"}, "gone"));
      else
        connection.Send(HttpResponse("HTTP/1.1 200 OK", {}, "x"));
    }
  });
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(FailureOf(fetcher, server.Url("/missing")).StatusCode(), 404);
  fetcher.Get(Utf16(server.Url("/next")));
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].find("\r\nCookie: lost=1\r\n"), std::string::npos) << requests[1];
  EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(PageFetcherWire, GoesDirectWhateverTheEnvironmentNamesAsProxy) {
  ScriptedServer server(AnswerAll(HttpResponse("HTTP/1.1 200 OK", {}, "direct")));
  test::SetEnvironment("http_proxy", "http://127.0.0.1:9");
  test::SetEnvironment("HTTP_PROXY", "http://127.0.0.1:9");
  test::SetEnvironment("all_proxy", "http://127.0.0.1:9");
  PageFetcher fetcher(TestSettings());
  EXPECT_EQ(fetcher.Get(Utf16(server.Url("/"))), u"direct");
  EXPECT_TRUE(server.Requests().at(0).starts_with("GET / HTTP/1.1\r\n"));
}

}  // namespace
}  // namespace velkor
