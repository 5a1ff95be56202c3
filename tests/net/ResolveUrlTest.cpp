#include <gtest/gtest.h>

#include "net/FetchFailure.h"
#include "net/RequestHead.h"
#include "net/ResolveUrl.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

UrlTarget Target(std::u16string scheme, std::u16string host, int port, std::u16string directory,
                 std::u16string document = u"", std::u16string query = u"") {
  return {std::move(scheme),    std::move(host),     port,
          std::move(directory), std::move(document), std::move(query)};
}

std::string Describe(const UrlTarget& t) {
  return ToUtf8(t.Scheme) + " | " + ToUtf8(t.Host) + " | " + std::to_string(t.Port) + " | " +
         ToUtf8(t.Directory) + " | " + ToUtf8(t.Document) + " | " + ToUtf8(t.Query);
}

struct ResolveCase {
  std::u16string_view Url;
  std::string Expected;
};

TEST(ResolveUrl, TakesEachPartOfTheUrlAndKeepsTheRest) {
  const UrlTarget current = Target(u"http", u"shop.test", 8080, u"/a/b/", u"page", u"x=1");
  const ResolveCase cases[] = {
      {u"http://other.test/p/q.html?k=v", "http | other.test | 80 | /p/ | q.html | k=v"},
      {u"HTTPS://other.test/", "HTTPS | other.test | 443 | / |  | "},
      {u"http://other.test:81", "http | other.test | 81 | / |  | "},
      {u"http://other.test?k=v", "http | other.test | 80 | / |  | k=v"},
      {u"http://user:pw@x@other.test/p", "http | other.test | 80 | / | p | "},
      {u"http://[::1]:9000/v6/", "http | ::1 | 9000 | /v6/ |  | "},
      {u"http://other.test\\dir\\file?a=\\b", "http | other.test | 80 | /dir/ | file | a=\\b"},
      {u"http://other.test/p#frag?not=query", "http | other.test | 80 | / | p | "},
      {u"http://other.test/p?q=1#frag", "http | other.test | 80 | / | p | q=1"},
      {u"ftp://other.test/f", "ftp | other.test | 8080 | / | f | "},
      {u"/root/doc", "http | shop.test | 8080 | /root/ | doc | "},
      {u"doc2", "http | shop.test | 8080 | /a/b/ | doc2 | "},
      {u"c/d/doc", "http | shop.test | 8080 | /a/b/c/d/ | doc | "},
      {u"../doc", "http | shop.test | 8080 | /a/ | doc | "},
      {u"../../../../up", "http | shop.test | 8080 | / | up | "},
      {u"c//d///e/", "http | shop.test | 8080 | /a/b/c/d/e/ |  | "},
      {u"?only=query", "http | shop.test | 8080 | /a/b/ |  | only=query"},
      {u"", "http | shop.test | 8080 | /a/b/ |  | "},
      {u"dir\\doc", "http | shop.test | 8080 | /a/b/ | dir\\doc | "},
      {u"//cdn.test/img/x.png", "http | cdn.test | 80 | /img/ | x.png | "},
      {u"//cdn.test:8443", "http | cdn.test | 8443 | / |  | "},
      {u"/go?to=http://elsewhere.test/",
       "http | shop.test | 8080 | / | go | to=http://elsewhere.test/"},
  };
  for (const ResolveCase& c : cases)
    EXPECT_EQ(Describe(ResolveUrl(current, c.Url)), c.Expected) << ToUtf8(c.Url);
}

TEST(ResolveUrl, SchemeRelativeUrlTakesTheCurrentScheme) {
  const UrlTarget current = Target(u"https", u"shop.test", 443, u"/");
  EXPECT_EQ(Describe(ResolveUrl(current, u"//cdn.test/x")), "https | cdn.test | 443 | / | x | ");
}

TEST(ResolveUrl, OtherSchemeWithoutAnyPortIsAnUnknownProtocol) {
  const UrlTarget fresh;
  try {
    ResolveUrl(fresh, u"ftp://files.test/f");
    FAIL() << "no failure";
  } catch (const FetchFailure& failure) {
    EXPECT_EQ(failure.Message(), u"Unknown Protocol");
    EXPECT_FALSE(failure.StatusCode());
  }
  EXPECT_EQ(ResolveUrl(fresh, u"ftp://files.test:21/f").Port, 21);
}

TEST(ResolveUrl, PortMustBeANumberOfAPort) {
  for (std::u16string_view url : {u"http://h.test:x/", u"http://h.test:0/", u"http://h.test:65536/",
                                  u"http://h.test:99999999999/"}) {
    EXPECT_THROW(ResolveUrl({}, url), FetchFailure) << ToUtf8(url);
  }
  EXPECT_EQ(ResolveUrl({}, u"http://h.test:/").Port, 80);
}

TEST(UrlOf, NamesTheTargetWithThePortOnlyWhereItIsNotTheSchemesOwn) {
  const struct {
    std::u16string_view Url;
    std::u16string_view Expected;
  } cases[] = {
      {u"http://shop.test/a/b.html?q=%E4+x", u"http://shop.test/a/b.html?q=%E4+x"},
      {u"HTTPS://shop.test:443", u"HTTPS://shop.test/"},
      {u"https://shop.test:80/", u"https://shop.test:80/"},
      {u"http://[::1]:81/d/", u"http://[::1]:81/d/"},
      {u"http://user@shop.test/p?#f", u"http://shop.test/p"},
      {u"ftp://shop.test:21/f", u"ftp://shop.test:21/f"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UrlOf(ResolveUrl({}, c.Url)), c.Expected) << ToUtf8(c.Url);
}

TEST(RequestTargetBytes, SendsEscapesAsWrittenAndMakesTheRestSafe) {
  const struct {
    std::u16string_view Url;
    std::string Expected;
  } cases[] = {
      {u"http://h.test/s?q=%E4%B8%AD+x&a=%2B", "/s?q=%E4%B8%AD+x&a=%2B"},
      {u"http://h.test/a/../b/./c", "/a/../b/./c"},
      {u"http://h.test/\u4e2d\u6587?k=\u00e9", "/???k=?"},
      {u"http://h.test/p?x=1#frag", "/p?x=1"},
      {u"http://h.test/p?a b\r\nX-Injected: 1\t\x7f", "/p?a%20b%0D%0AX-Injected:%201%09%7F"},
      {u"http://h.test/p?", "/p"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RequestTargetBytes(ResolveUrl({}, c.Url)), c.Expected) << ToUtf8(c.Url);
}

TEST(RequestHeaderLines, WritesTheHeadInOrderAndLeavesOutEmptyValues) {
  const UrlTarget plain = ResolveUrl({}, u"http://shop.test/");
  EXPECT_EQ(RequestHeaderLines(plain, u"Agent/1.0", u"a=1; b=\u00ff\u4e2d"),
            (std::vector<std::string>{
                "Host: shop.test",
                "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
                "Accept-Encoding: identity", "User-Agent: Agent/1.0", "Cookie: a=1; b=\xff?"}));
  EXPECT_EQ(RequestHeaderLines(ResolveUrl({}, u"https://shop.test:8443/"), u"", u"").front(),
            "Host: shop.test:8443");
  EXPECT_EQ(RequestHeaderLines(ResolveUrl({}, u"https://shop.test/"), u"", u"").front(),
            "Host: shop.test");
  EXPECT_EQ(RequestHeaderLines(ResolveUrl({}, u"http://[::1]:81/"), u"\u00e9", u"").front(),
            "Host: [::1]:81");
  EXPECT_EQ(RequestHeaderLines(plain, u"Agent \u00e9", u"").size(), 4u);
  EXPECT_EQ(RequestHeaderLines(plain, u"Agent \u00e9", u"").back(), "User-Agent: Agent ?");
}

}  // namespace
}  // namespace velkor
