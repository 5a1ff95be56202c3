// The store's limits at their boundaries, and cookies for public suffixes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/CookieStore.h"
#include "net/PublicSuffix.h"
#include "platform/Utf.h"
#include "support/SettableClock.h"

namespace velkor {
namespace {

using namespace std::chrono;

// Builds a plain http target; only the scheme, host and directory are set.
UrlTarget Target(std::u16string host, std::u16string directory = u"/") {
  UrlTarget target;
  target.Scheme = u"http";
  target.Host = std::move(host);
  target.Directory = std::move(directory);
  return target;
}

// Appends the number in decimal, as in c12. The digits are ASCII, so widening them one by one is
// enough.
std::u16string Numbered(std::u16string_view stem, std::size_t number) {
  const std::string digits = std::to_string(number);
  return std::u16string(stem) + std::u16string(digits.begin(), digits.end());
}

// The store reads the time through a reference to clock_, so advancing the clock moves the store's
// time. clock_ must stay declared before store_, so that it is built first and destroyed last.
class CookieLimitsTest : public testing::Test {
 protected:
  void Set(const std::u16string& header, const UrlTarget& target) {
    store_.TakeCookies({{u"Set-Cookie", header}}, target);
  }
  // Cookies c<first>… up to c<last - 1>, one response each.
  void SetNumbered(std::size_t first, std::size_t last, const UrlTarget& target,
                   std::u16string_view attributes = u"") {
    // Separate responses keep the limit of fifty headers per response out of the way.
    for (std::size_t number = first; number < last; ++number)
      Set(Numbered(u"c", number) + u"=v" + std::u16string(attributes), target);
  }
  // Looks through Cookies() and not CookieHeader, because sending would change the access times
  // that decide the next eviction.
  bool Holds(std::u16string_view name) const {
    for (const Cookie& cookie : store_.Cookies()) {
      if (cookie.Name == name)
        return true;
    }
    return false;
  }

  const Cookie::Time start_ = sys_days{2020y / March / 1} + 12h;
  SettableClock clock_{start_};
  CookieStore store_{std::ref(clock_)};
  const UrlTarget shop_ = Target(u"shop.example.com");
};

TEST_F(CookieLimitsTest, OneResponseGivesAtMostItsFirstFiftySetCookieHeaders) {
  struct Row {
    std::size_t Headers;
    bool FirstIsMalformed;
    std::size_t Stored;
  };
  // In the last row header 0 is malformed and still uses one of the fifty places, so c1 to c49 are
  // stored and c50 is ignored.
  const Row rows[] = {{49, false, 49},
                      {50, false, 50},
                      {51, false, 50},
                      {5000, false, 50},
                      // A header that gives no cookie still counts among the fifty.
                      {51, true, 49}};
  for (const Row& row : rows) {
    CookieStore store{std::ref(clock_)};
    HttpHeaders headers = {{u"Content-Type", u"text/html"}};
    for (std::size_t number = 0; number < row.Headers; ++number) {
      const bool malformed = row.FirstIsMalformed && number == 0;
      headers.push_back({number % 2 ? u"set-cookie" : u"Set-Cookie",
                         malformed ? u"no pair" : Numbered(u"c", number) + u"=v"});
      // Unrelated headers between the cookies show that only Set-Cookie headers are counted.
      headers.push_back({u"X-Between", u"1"});
    }
    store.TakeCookies(headers, shop_);
    const std::vector<Cookie> cookies = store.Cookies();
    EXPECT_EQ(cookies.size(), row.Stored) << row.Headers;
    ASSERT_FALSE(cookies.empty());
    // With 51 good headers the last one stored is c49, from 50 - 1; with the first malformed it is
    // also c49, from 49 - 0.
    EXPECT_EQ(cookies.back().Name, Numbered(u"c", row.Stored - (row.FirstIsMalformed ? 0 : 1)))
        << "the first ones are taken, the rest ignored";
  }
}

TEST_F(CookieLimitsTest, ACookieOfMoreThan4096BytesOfNameAndValueIsIgnored) {
  struct Row {
    std::size_t NameBytes;
    std::size_t ValueBytes;
    bool Stored;
  };
  // Name and value count together and the equals sign does not: 1 + 4095 is stored, 1 + 4096 is
  // not.
  const Row rows[] = {{1, 4095, true},  {1, 4096, false},   {4096, 0, true},
                      {4097, 0, false}, {2048, 2048, true}, {2048, 2049, false}};
  for (const Row& row : rows) {
    CookieStore store{std::ref(clock_)};
    const std::u16string value(row.ValueBytes, u'v');
    store.TakeCookies({{u"Set-Cookie", std::u16string(row.NameBytes, u'n') + u"=" + value}}, shop_);
    Cookie kept;
    // Another letter than in the header makes this a second cookie, so a fitting size leaves two
    // in the store and a size too large leaves none. Both ways into the store must obey the limit.
    kept.Name = std::u16string(row.NameBytes, u'k');
    kept.Value = value;
    kept.Domain = u"shop.example.com";
    kept.Path = u"/";
    store.Keep(kept);
    EXPECT_EQ(store.Cookies().size(), row.Stored ? 2u : 0u)
        << row.NameBytes << " + " << row.ValueBytes;
  }
  Set(u"n=small", shop_);
  Set(u"n=" + std::u16string(4096, u'v'), shop_);
  ASSERT_EQ(store_.Cookies().size(), 1u);
  EXPECT_EQ(store_.Cookies()[0].Value, u"small") << "an ignored cookie replaces nothing";
}

TEST_F(CookieLimitsTest, ADomainHoldsAtMost180CookiesAndLosesTheLeastRecentlyUsed) {
  struct Row {
    std::size_t Cookies;
    std::size_t Held;
  };
  for (const Row row : {Row{180, 180}, Row{181, 180}, Row{200, 180}}) {
    CookieStore store{std::ref(clock_)};
    // The clock stands still, so all access times are equal and the order of storing decides. With
    // 200 cookies c0 to c19 go and c20 is at the front.
    for (std::size_t number = 0; number < row.Cookies; ++number)
      store.TakeCookies({{u"Set-Cookie", Numbered(u"c", number) + u"=v"}}, shop_);
    const std::vector<Cookie> cookies = store.Cookies();
    ASSERT_EQ(cookies.size(), row.Held) << row.Cookies;
    EXPECT_EQ(cookies.front().Name, Numbered(u"c", row.Cookies - row.Held))
        << "among equal times the one stored first goes first";
  }
}

TEST_F(CookieLimitsTest, ASentCookieIsKeptOverOnesNeverSentAndReplacingIsNotSending) {
  // This cookie has a path of its own, so the request below sends it and none of the others.
  // Together with the next two lines the domain is filled to exactly 180.
  Set(u"used=1; Path=/used", shop_);
  Set(u"replaced=1; Path=/other", shop_);
  SetNumbered(0, 178, shop_, u"; Path=/other");
  clock_.Advance(1min);
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/used/")), u"used=1");
  // Replacing adds no cookie, so nothing is evicted yet. The next new cookie makes 181 and pushes
  // out this one, the first stored of those never sent; the one after that pushes out c0.
  Set(u"replaced=2; Path=/other", shop_);
  Set(u"new1=1", shop_);
  EXPECT_TRUE(Holds(u"used")) << "sent a minute after the others were made";
  EXPECT_FALSE(Holds(u"replaced")) << "a replacement keeps the creation time as last access";
  Set(u"new2=1", shop_);
  EXPECT_TRUE(Holds(u"used"));
  EXPECT_FALSE(Holds(u"c0"));
  EXPECT_TRUE(Holds(u"c1"));
  EXPECT_EQ(store_.Cookies().size(), 180u);
}

TEST_F(CookieLimitsTest, ExpiredCookiesGoBeforeAnyOtherIsEvicted) {
  SetNumbered(0, 2, shop_);
  // Stored third, after c0 and c1, so an eviction by age alone would take c0 first. Once it has
  // expired, dropping it makes room for the new cookie.
  Set(u"short=1; Max-Age=10", shop_);
  SetNumbered(2, 179, shop_);
  ASSERT_EQ(store_.Cookies().size(), 180u);
  clock_.Advance(11s);
  Set(u"late=1", shop_);
  EXPECT_FALSE(Holds(u"short"));
  EXPECT_TRUE(Holds(u"c0")) << "the expired cookie made room";
  EXPECT_EQ(store_.Cookies().size(), 180u);
}

TEST_F(CookieLimitsTest, OnlyEqualDomainFieldsShareADomainsLimit) {
  // Three domain fields with 180 cookies each, all under example.com, make 540. A limit counted
  // per site would have evicted 360 of them.
  SetNumbered(0, 180, shop_);
  SetNumbered(180, 360, shop_, u"; Domain=example.com");
  SetNumbered(360, 540, Target(u"www.example.com"));
  EXPECT_EQ(store_.Cookies().size(), 540u);
  // Its Domain gives it the same field as the host-only cookies of shop.example.com, so it is
  // number 181 there and c0 goes, while c180 under example.com stays.
  Set(u"more=1; Domain=shop.example.com", shop_);
  EXPECT_EQ(store_.Cookies().size(), 540u) << "the host-only cookies and this one share a field";
  EXPECT_FALSE(Holds(u"c0"));
  EXPECT_TRUE(Holds(u"c180"));
}

TEST_F(CookieLimitsTest, TheStoreHoldsAtMost3000CookiesAndLosesTheLeastRecentlyUsed) {
  struct Row {
    std::size_t Cookies;
    std::size_t FirstKeptAfterTheSentOnes;
  };
  for (const Row row : {Row{3000, 150}, Row{3001, 151}, Row{3100, 250}}) {
    CookieStore store{std::ref(clock_)};
    // 150 cookies for each of the hosts d0, d1, …: every domain within its own limit.
    const auto take = [&store](std::size_t first, std::size_t last) {
      for (std::size_t number = first; number < last; ++number) {
        store.TakeCookies({{u"Set-Cookie", Numbered(u"c", number) + u"=v"}},
                          Target(Numbered(u"d", number / 150) + u".example.com"));
      }
    };
    take(0, 3000);
    clock_.Advance(1s);
    // Sending gives the cookies of d0 a later access time than the other 2,850. The length is 10
    // pairs of 4 characters, 90 of 5 and 50 of 6, which is 790, plus 149 separators of 2.
    EXPECT_EQ(store.CookieHeader(Target(u"d0.example.com")).size(), 1'088u) << "c0 to c149";
    // The extra cookies go to d20, a host not used before, so only the limit of the whole store
    // can act. With 3100, c150 to c249 are evicted and c250 follows c149.
    take(3000, row.Cookies);
    const std::vector<Cookie> cookies = store.Cookies();
    ASSERT_EQ(cookies.size(), 3000u) << row.Cookies;
    EXPECT_EQ(cookies[0].Name, u"c0") << "sent, so kept";
    EXPECT_EQ(cookies[149].Name, u"c149");
    EXPECT_EQ(cookies[150].Name, Numbered(u"c", row.FirstKeptAfterTheSentOnes))
        << "the ones never sent go in the order they were stored";
  }
}

TEST_F(CookieLimitsTest, TheCookieLineEndsBeforeTheFirstCookieThatWouldPassItsLimit) {
  // "Cookie: " (8), "a=" and 4,095 bytes (4,097), "; b=" (4) and b's value, "; c=1" (5).
  struct Row {
    std::size_t ValueOfB;
    // The one-letter names of the cookies expected in the header.
    std::u16string_view Sent;
    std::size_t LineBytes;
  };
  // The limit is 8190 bytes. With 4076 the sum is 8 + 4097 + 4 + 4076 + 5 = 8190 and all three go;
  // one byte more drops c. With 4082, b would end at 8191, so c is left out as well, although it
  // would fit after a.
  const Row rows[] = {
      {4076, u"abc", 8190}, {4077, u"ab", 8186}, {4081, u"ab", 8190}, {4082, u"a", 4105}};
  for (const Row& row : rows) {
    SettableClock clock{start_};
    CookieStore store{std::ref(clock)};
    const std::u16string a = u"a=" + std::u16string(4095, u'x');
    const std::u16string b = u"b=" + std::u16string(row.ValueOfB, u'y');
    store.TakeCookies({{u"Set-Cookie", a}, {u"Set-Cookie", b}, {u"Set-Cookie", u"c=1"}}, shop_);
    clock.Advance(1s);
    std::u16string expected = a;
    if (row.Sent.find(u'b') != std::u16string_view::npos)
      expected += u"; " + b;
    if (row.Sent.find(u'c') != std::u16string_view::npos)
      expected += u"; c=1";
    const std::u16string header = store.CookieHeader(shop_);
    EXPECT_EQ(header, expected) << row.ValueOfB << ": none after the first that does not fit";
    EXPECT_EQ(8 + header.size(), row.LineBytes);
    for (const Cookie& cookie : store.Cookies()) {
      const bool sent = row.Sent.find(cookie.Name) != std::u16string_view::npos;
      // A cookie left out for lack of room counts as not sent, so its access time stays at the
      // start.
      EXPECT_EQ(cookie.LastAccessTime, sent ? start_ + 1s : start_) << ToUtf8(cookie.Name);
    }
  }
}

TEST_F(CookieLimitsTest, ADomainNamingAPublicSuffixIsHostOnlyOnThatHostAndIgnoredElsewhere) {
  struct Row {
    std::u16string_view Header;
    std::u16string_view Host;
    // The cookie's domain field and whether it is host-only; empty when it is ignored.
    std::u16string_view Domain;
    bool HostOnly;
  };
  // A host that is itself the suffix gets a host-only cookie instead of none, as Co.UK does from
  // CO.uk. An ordinary name such as taobao.com, or localhost, gives a normal domain cookie.
  const Row rows[] = {
      {u"a=1; Domain=com", u"shop.example.com", u"", false},
      {u"a=1; Domain=.COM", u"example.com", u"", false},
      {u"a=1; Domain=co.uk", u"shop.example.co.uk", u"", false},
      {u"a=1; Domain=github.io", u"velkor.github.io", u"", false},
      {u"a=1; Domain=com", u"com", u"com", true},
      {u"a=1; Domain=Co.UK", u"CO.uk", u"co.uk", true},
      {u"a=1; Domain=example.co.uk", u"shop.example.co.uk", u"example.co.uk", false},
      {u"a=1; Domain=taobao.com", u"shop.taobao.com", u"taobao.com", false},
      {u"a=1; Domain=localhost", u"localhost", u"localhost", false},
  };
  for (const Row& row : rows) {
    CookieStore store{std::ref(clock_)};
    store.TakeCookies({{u"Set-Cookie", std::u16string(row.Header)}},
                      Target(std::u16string(row.Host)));
    const std::vector<Cookie> cookies = store.Cookies();
    const std::string label = ToUtf8(row.Header) + " from " + ToUtf8(row.Host);
    if (row.Domain.empty()) {
      EXPECT_TRUE(cookies.empty()) << label;
      continue;
    }
    ASSERT_EQ(cookies.size(), 1u) << label;
    EXPECT_EQ(cookies[0].Domain, row.Domain) << label;
    EXPECT_EQ(cookies[0].HostOnly, row.HostOnly) << label;
  }
  // If the store accepted this one as a domain cookie, every host under com would receive it.
  Set(u"a=1; Domain=com", Target(u"one.com"));
  EXPECT_EQ(store_.CookieHeader(Target(u"another.com")), u"");
}

TEST_F(CookieLimitsTest, AKeptDomainCookieForAPublicSuffixIsIgnored) {
  // Keep gets no host to compare with, so the cookie's own HostOnly flag decides.
  for (const bool hostOnly : {false, true}) {
    CookieStore store{std::ref(clock_)};
    Cookie cookie;
    cookie.Name = u"a";
    cookie.Domain = u"co.uk";
    cookie.HostOnly = hostOnly;
    cookie.Path = u"/";
    store.Keep(cookie);
    EXPECT_EQ(store.Cookies().size(), hostOnly ? 1u : 0u);
  }
}

TEST(PublicSuffixTest, TheSystemsListDecides) {
  // foo.kawasaki.jp is covered by a wildcard rule of the Public Suffix List, and city.kawasaki.jp
  // below is an exception to that rule.
  for (const std::u16string_view suffix :
       {u"com", u"uk", u"co.uk", u"com.cn", u"github.io", u"xn--fiqs8s", u"foo.kawasaki.jp"})
    EXPECT_TRUE(IsPublicSuffix(suffix)) << ToUtf8(suffix);
  for (const std::u16string_view name :
       {u"example.com", u"taobao.com", u"example.co.uk", u"velkor.github.io", u"localhost",
        u"127.0.0.1", u"city.kawasaki.jp"})
    EXPECT_FALSE(IsPublicSuffix(name)) << ToUtf8(name);
}

}  // namespace
}  // namespace velkor
