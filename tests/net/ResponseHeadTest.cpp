#include <gtest/gtest.h>

#include "net/ResponseHead.h"
#include "net/SocketErrors.h"

namespace velkor {
namespace {

ResponseHead ReadHead(std::initializer_list<std::string_view> lines) {
  ResponseHeadReader reader;
  for (std::string_view line : lines)
    reader.TakeLine(line);
  EXPECT_TRUE(reader.HasFinalHead());
  return reader.Head();
}

TEST(ResponseHeadReader, ReadsLinesOneBytePerCharacterAndSkipsContinueHeads) {
  const ResponseHead head = ReadHead({"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                                      "Set-Cookie: v=\xe4\xb8\xad\r\n", "X-Folded: one\r\n",
                                      "\t two \r\n", "Bare:\n", "\r\n"});
  EXPECT_EQ(head.StatusLine, u"HTTP/1.1 200 OK");
  EXPECT_EQ(head.StatusCode, 200);
  ASSERT_EQ(head.Headers.size(), 3u);
  EXPECT_EQ(head.Headers[0].Value, u"v=\u00e4\u00b8\u00ad");
  EXPECT_EQ(head.Headers[1].Value, u"one two");
  EXPECT_EQ(head.Headers[2].Name, u"Bare");
  EXPECT_EQ(head.Headers[2].Value, u"");
}

TEST(ResponseHeadReader, TrailersJoinTheHeadersAndAClosedHeadEndsWhereItStopped) {
  ResponseHeadReader reader;
  for (std::string_view line : {"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n", "\r\n",
                                "X-Trailer: late\r\n", "\r\n"})
    reader.TakeLine(line);
  EXPECT_EQ(FindHeader(reader.Head().Headers, u"X-Trailer"), u"late");

  ResponseHeadReader cut;
  cut.TakeLine("HTTP/1.1 404 Not Found\r\n");
  cut.TakeLine("Content-Type: text/plain\r\n");
  EXPECT_FALSE(cut.HasFinalHead());
  cut.EndOfHead();
  EXPECT_TRUE(cut.HasFinalHead());
  EXPECT_EQ(cut.Head().Headers.size(), 1u);
}

TEST(JudgeStatus, FollowsOnlyRedirectsWithALocation) {
  const struct {
    std::string_view StatusLine;
    bool Location;
    StatusVerdict Expected;
  } cases[] = {
      {"HTTP/1.1 200 OK", false, StatusVerdict::Success},
      {"HTTP/1.1 204 No Content", false, StatusVerdict::Success},
      {"HTTP/1.1 299 Odd", true, StatusVerdict::Success},
      {"HTTP/1.1 301 Moved", true, StatusVerdict::Redirect},
      {"HTTP/1.1 399 Odd", true, StatusVerdict::Redirect},
      {"HTTP/1.1 302 Found", false, StatusVerdict::Failure},
      {"HTTP/1.1 304 Not Modified", true, StatusVerdict::Failure},
      {"HTTP/1.1 102 Processing", false, StatusVerdict::Failure},
      {"HTTP/1.1 404 Not Found", true, StatusVerdict::Failure},
      {"HTTP/1.1 5OO Broken", false, StatusVerdict::Failure},
      {"HTTP/1.1", false, StatusVerdict::Failure},
  };
  for (const auto& c : cases) {
    ResponseHeadReader reader;
    reader.TakeLine(c.StatusLine);
    if (c.Location)
      reader.TakeLine("Location: /next");
    reader.TakeLine("");
    EXPECT_EQ(JudgeStatus(reader.Head()), c.Expected) << c.StatusLine;
  }
}

TEST(AllowsReuse, RefusesOnAClosingConnectionOrProxyConnectionHeader) {
  EXPECT_TRUE(AllowsReuse({{u"Connection", u"keep-alive"}}));
  EXPECT_TRUE(AllowsReuse({}));
  EXPECT_FALSE(AllowsReuse({{u"connection", u" Close "}}));
  EXPECT_FALSE(AllowsReuse({{u"Proxy-Connection", u"CLOSE"}}));
}

TEST(SocketErrorMessage, CarriesTheWinSockNumberAndText) {
  EXPECT_EQ(SocketErrorMessage(11001), u"Socket Error # 11001\r\nHost not found.");
  EXPECT_EQ(SocketErrorMessage(10061), u"Socket Error # 10061\r\nConnection refused.");
  EXPECT_EQ(SocketErrorMessage(10054), u"Socket Error # 10054\r\nConnection reset by peer.");
  EXPECT_EQ(SocketErrorMessage(10060), u"Socket Error # 10060\r\nConnection timed out.");
  EXPECT_EQ(SocketErrorMessage(12345), u"Socket Error # 12345\r\n");
}

}  // namespace
}  // namespace velkor
