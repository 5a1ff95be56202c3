/*
 * Follows cookies from the Set-Cookie headers of a response, through the store, to the Cookie
 * header of a later request. TakeCookies judges each header against the target that sent it,
 * CookieHeader selects and orders what a target may receive, and Cookies shows what is held.
 * CookieHeader also changes the store, since it records the time of sending. All times come from a
 * clock that stands still until a test moves it, so several cookies often share one creation time.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "net/CookieStore.h"
#include "platform/Utf.h"
#include "support/SettableClock.h"

namespace velkor {
namespace {

using namespace std::chrono;

UrlTarget Target(std::u16string host, std::u16string directory = u"/",
                 std::u16string scheme = u"http") {
  UrlTarget target;
  target.Scheme = std::move(scheme);
  target.Host = std::move(host);
  target.Directory = std::move(directory);
  return target;
}

// The store holds a reference to clock_, which therefore has to be declared before store_ and
// outlive it.
class CookieStoreTest : public testing::Test {
 protected:
  void Set(const std::u16string& header, const UrlTarget& target) {
    store_.TakeCookies({{u"Set-Cookie", header}}, target);
  }

  const Cookie::Time start_ = sys_days{2020y / March / 1} + 12h;
  SettableClock clock_{start_};
  CookieStore store_{std::ref(clock_)};
  const UrlTarget shop_ = Target(u"shop.example.com");
};

TEST_F(CookieStoreTest, TakesEverySetCookieHeaderOfAResponseWhateverTheCaseOfItsName) {
  store_.TakeCookies({{u"Content-Type", u"text/html"},
                      {u"Set-Cookie", u"a=1"},
                      {u"set-cookie", u"b=2"},
                      {u"SET-COOKIE", u"c=3"},
                      {u"Set-Cookie2", u"d=4"}},
                     shop_);
  EXPECT_EQ(store_.CookieHeader(shop_), u"a=1; b=2; c=3");
}

TEST_F(CookieStoreTest, SendsNoCookieHeaderWhenNothingMatches) {
  EXPECT_EQ(store_.CookieHeader(shop_), u"");
  Set(u"a=1", shop_);
  EXPECT_EQ(store_.CookieHeader(Target(u"other.example.com")), u"");
}

TEST_F(CookieStoreTest, DropsACookieWhoseDomainNamesAnotherSite) {
  Set(u"a=1; Domain=elsewhere.com", shop_);
  // hop.example.com is a suffix of shop.example.com as text but not at a dot, so it is refused.
  // The next one names a host below the sender, which the sender may not set either.
  Set(u"b=2; Domain=hop.example.com", shop_);
  Set(u"c=3; Domain=sub.shop.example.com", shop_);
  EXPECT_TRUE(store_.Cookies().empty());
}

TEST_F(CookieStoreTest, HostOnlyCookieStaysWithItsHostWhileDomainCookieReachesEveryHostBelow) {
  const UrlTarget parent = Target(u"example.com");
  Set(u"hostOnly=1", parent);
  // The leading dot and the capitals are dropped before matching, so this cookie reaches
  // example.com and every host below it.
  Set(u"domain=2; Domain=.Example.COM", parent);
  EXPECT_EQ(store_.CookieHeader(parent), u"hostOnly=1; domain=2");
  EXPECT_EQ(store_.CookieHeader(Target(u"EXAMPLE.com")), u"hostOnly=1; domain=2");
  EXPECT_EQ(store_.CookieHeader(shop_), u"domain=2");
  EXPECT_EQ(store_.CookieHeader(Target(u"a.b.example.com")), u"domain=2");
  EXPECT_EQ(store_.CookieHeader(Target(u"notexample.com")), u"");
}

TEST_F(CookieStoreTest, EmptyDomainOrALoneDotLeavesTheCookieHostOnly) {
  Set(u"a=1; Domain=", shop_);
  Set(u"b=2; Domain=.", shop_);
  // The empty attribute comes last and still does not undo the earlier one. An invalid Path
  // behaves differently: there the last attribute counts.
  Set(u"c=3; Domain=shop.example.com; Domain=", shop_);
  const std::vector<Cookie> cookies = store_.Cookies();
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_TRUE(cookies[0].HostOnly);
  EXPECT_TRUE(cookies[1].HostOnly);
  EXPECT_FALSE(cookies[2].HostOnly) << "an empty Domain is ignored, the earlier one counts";
  EXPECT_EQ(store_.CookieHeader(Target(u"www.shop.example.com")), u"c=3");
}

TEST_F(CookieStoreTest, AnAddressTakesOnlyCookiesForItselfAndIsNeverASuffixMatch) {
  const UrlTarget address = Target(u"192.168.0.10");
  Set(u"own=1; Domain=192.168.0.10", address);
  // For a name this would be a valid parent domain, but an address may only name itself.
  Set(u"suffix=2; Domain=168.0.10", address);
  Set(u"suffix=3; Domain=0.10", address);
  EXPECT_EQ(store_.CookieHeader(address), u"own=1");
  Set(u"wide=4; Domain=1.2.3", Target(u"1.2.3"));
  EXPECT_EQ(store_.CookieHeader(Target(u"0.1.2.3")), u"");
}

TEST_F(CookieStoreTest, PathMatchesTheDirectoryOfTheTarget) {
  Set(u"search=1; Path=/search", shop_);
  Set(u"root=2; Path=/", shop_);
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/")), u"root=2")
      << "the results page search?q=… has the directory path \"/\"";
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/search/")), u"search=1; root=2");
  // /searching/ begins with /search, but the match must end at a slash.
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/searching/")), u"root=2");
}

TEST_F(CookieStoreTest, WithoutAValidPathTheCookieTakesTheDirectoryPathWithoutItsFinalSlash) {
  const UrlTarget deep = Target(u"shop.example.com", u"/a/b/");
  Set(u"none=1", deep);
  Set(u"relative=2; Path=a", deep);
  Set(u"empty=3; Path=", deep);
  // The last Path decides even when it is invalid, so /x is not used and the cookie falls back to
  // /a/b.
  Set(u"lastWins=4; Path=/x; Path=y", deep);
  Set(u"top=5", shop_);
  for (const Cookie& cookie : store_.Cookies())
    EXPECT_EQ(cookie.Path, cookie.Name == u"top" ? u"/" : u"/a/b") << ToUtf8(cookie.Name);
}

TEST_F(CookieStoreTest, LongerPathsGoFirstThenOlderCookies) {
  Set(u"a=1; Path=/a", shop_);
  // The clock moves between the cookies so that a is older than a2. They have equally long paths,
  // and the older one goes first although root was stored between them.
  clock_.Advance(1s);
  Set(u"ab=2; Path=/a/b", shop_);
  Set(u"root=3; Path=/", shop_);
  clock_.Advance(1s);
  Set(u"a2=4; Path=/a", shop_);
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/a/b/c/")),
            u"ab=2; a=1; a2=4; root=3");
}

TEST_F(CookieStoreTest, CookiesOfTheSameMomentGoInTheOrderTheyArrived) {
  Set(u"z=1", shop_);
  Set(u"y=2", shop_);
  Set(u"x=3", shop_);
  // The replacement takes the old cookie's place in the order instead of going to the end.
  Set(u"y=changed", shop_);
  EXPECT_EQ(store_.CookieHeader(shop_), u"z=1; y=changed; x=3");
}

TEST_F(CookieStoreTest, ReplacementKeepsTheCreationTime) {
  Set(u"a=1", shop_);
  Set(u"b=2", shop_);
  clock_.Advance(1h);
  // Value and attributes are the new ones, only the creation time stays. The cookie is now Secure,
  // so the header below is asked for over https.
  Set(u"a=new; Secure", shop_);
  const std::vector<Cookie> cookies = store_.Cookies();
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].Value, u"new");
  EXPECT_TRUE(cookies[0].Secure);
  EXPECT_EQ(cookies[0].CreationTime, start_);
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/", u"https")), u"a=new; b=2");
}

TEST_F(CookieStoreTest, SameNameWithAnotherDomainOrPathIsAnotherCookie) {
  // Name, domain and path together identify a cookie. All three match /p/; the longest path goes
  // first, the other two follow in the order they arrived.
  Set(u"a=host", shop_);
  Set(u"a=domain; Domain=example.com", shop_);
  Set(u"a=path; Path=/p", shop_);
  EXPECT_EQ(store_.Cookies().size(), 3u);
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/p/")), u"a=path; a=host; a=domain");
}

TEST_F(CookieStoreTest, ExpiredCookieRemovesItsNamesakeAndIsNotStored) {
  Set(u"a=1; Path=/p", shop_);
  Set(u"keep=2", shop_);
  // An expired cookie is how a server deletes one: it removes the stored cookie with the same
  // name, domain and path. The next line has another path, so keep=2 stays and nothing is added.
  Set(u"a=gone; Path=/p; Max-Age=-1", shop_);
  Set(u"keep=3; Path=/other; Max-Age=-1", shop_);
  ASSERT_EQ(store_.Cookies().size(), 1u);
  EXPECT_EQ(store_.Cookies()[0].Name, u"keep");
  Set(u"keep=4; Max-Age=0", shop_);
  Set(u"never=5; Expires=Thu, 01 Jan 1970 00:00:00 GMT", shop_);
  EXPECT_TRUE(store_.Cookies().empty());
}

TEST_F(CookieStoreTest, MaxAgeWinsOverExpiresInEitherOrder) {
  // The clock starts at 12:00, so this Expires lies an hour in the past and would drop the cookie
  // if it counted. For c it is the other way round: the negative Max-Age drops it despite a date
  // in 2050.
  Set(u"a=1; Expires=Sun, 01 Mar 2020 11:00:00 GMT; Max-Age=60", shop_);
  Set(u"b=2; Max-Age=60; Expires=Sun, 01 Mar 2020 11:00:00 GMT", shop_);
  Set(u"c=3; Max-Age=-5; Expires=Sun, 01 Mar 2050 11:00:00 GMT", shop_);
  EXPECT_EQ(store_.CookieHeader(shop_), u"a=1; b=2");
  clock_.Advance(61s);
  EXPECT_EQ(store_.CookieHeader(shop_), u"");
}

TEST_F(CookieStoreTest, CookiesExpireAsTheClockPassesTheirExpiryTime) {
  Set(u"short=1; Max-Age=10", shop_);
  Set(u"dated=2; Expires=Sun, 01 Mar 2020 13:00:00 GMT", shop_);
  Set(u"session=3", shop_);
  // A cookie is still valid at the very second of its expiry and gone one second later.
  clock_.Advance(10s);
  EXPECT_EQ(store_.CookieHeader(shop_), u"short=1; dated=2; session=3") << "not yet past";
  clock_.Advance(1s);
  EXPECT_EQ(store_.CookieHeader(shop_), u"dated=2; session=3");
  clock_.Set(sys_days{2020y / March / 1} + 13h + 1s);
  EXPECT_EQ(store_.CookieHeader(shop_), u"session=3");
  clock_.Advance(days(365 * 100));
  EXPECT_EQ(store_.CookieHeader(shop_), u"session=3");
  EXPECT_EQ(store_.Cookies().size(), 1u) << "expired cookies are removed, not only held back";
}

TEST_F(CookieStoreTest, PersistenceAndExpiryTimeFollowTheAttributes) {
  Set(u"session=1", shop_);
  Set(u"maxAge=2; Max-Age=3600", shop_);
  Set(u"expires=3; Expires=Mon, 02 Mar 2020 00:00:00 GMT", shop_);
  const std::vector<Cookie> cookies = store_.Cookies();
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_FALSE(cookies[0].Persistent);
  // A session cookie has no end of its own, so the largest time stands for it; Persistent tells it
  // from a cookie whose time was cut to the same value.
  EXPECT_EQ(cookies[0].ExpiryTime, Cookie::Time::max());
  EXPECT_TRUE(cookies[1].Persistent);
  EXPECT_EQ(cookies[1].ExpiryTime, start_ + 1h);
  EXPECT_TRUE(cookies[2].Persistent);
  EXPECT_EQ(cookies[2].ExpiryTime, sys_days{2020y / March / 2});
}

TEST_F(CookieStoreTest, TimesBeyondTheClocksRangeSaturateInsteadOfOverflowing) {
  // The number of seconds has 32 digits, too many for a 64-bit integer. A positive one ends at the
  // largest time; the negative one below counts as past, so that cookie is not stored.
  Set(u"far=1; Max-Age=99999999999999999999999999999999", shop_);
  Set(u"late=2; Expires=Fri, 31 Dec 9999 23:59:59 GMT", shop_);
  Set(u"early=3; Expires=Mon, 01 Jan 1601 00:00:00 GMT", shop_);
  Set(u"past=4; Max-Age=-99999999999999999999999999999999", shop_);
  const std::vector<Cookie> cookies = store_.Cookies();
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].ExpiryTime, Cookie::Time::max());
  EXPECT_EQ(cookies[1].ExpiryTime, Cookie::Time::max());
  EXPECT_EQ(store_.CookieHeader(shop_), u"far=1; late=2");
}

TEST_F(CookieStoreTest, SecureCookieGoesOnlyOverHttps) {
  // An http response may set a Secure cookie here; it is only held back when sending. The scheme
  // is compared without regard to case.
  Set(u"s=1; Secure", shop_);
  Set(u"plain=2", shop_);
  EXPECT_EQ(store_.CookieHeader(shop_), u"plain=2");
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/", u"HTTPS")), u"s=1; plain=2");
}

TEST_F(CookieStoreTest, HttpOnlyCookieNeedsHttpOrHttps) {
  // Over another scheme an HttpOnly cookie can be neither set nor sent, while a plain one still
  // goes out over ftp.
  Set(u"h=1; HttpOnly", Target(u"shop.example.com", u"/", u"ftp"));
  EXPECT_TRUE(store_.Cookies().empty());
  Set(u"h=1; HttpOnly", shop_);
  Set(u"plain=2", shop_);
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/", u"https")), u"h=1; plain=2");
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/", u"ftp")), u"plain=2");
}

TEST_F(CookieStoreTest, SendingSetsTheLastAccessTimeOfTheCookiesSent) {
  Set(u"sent=1", shop_);
  Set(u"held=2; Path=/elsewhere", shop_);
  clock_.Advance(5min);
  // Called only for its effect on the access times; the header itself is not needed.
  store_.CookieHeader(shop_);
  const std::vector<Cookie> cookies = store_.Cookies();
  EXPECT_EQ(cookies[0].LastAccessTime, start_ + 5min);
  EXPECT_EQ(cookies[1].LastAccessTime, start_);
}

TEST_F(CookieStoreTest, CookiesOfARedirectResponseGoWithTheRedirectedRequestWhenTheyMatch) {
  const UrlTarget redirecting = Target(u"www.example.com", u"/go/");
  store_.TakeCookies({{u"Location", u"https://shop.example.com/"},
                      {u"Set-Cookie", u"session=abc; Domain=example.com; Path=/"},
                      {u"Set-Cookie", u"local=1"}},
                     redirecting);
  EXPECT_EQ(store_.CookieHeader(Target(u"shop.example.com", u"/", u"https")), u"session=abc");
}

TEST_F(CookieStoreTest, ValuesKeepEveryByteAsItCame) {
  // Each character stands for one byte. Nothing is decoded or trimmed, and an equals sign after
  // the first belongs to the value.
  const std::u16string bytes = u"\u00e4\u00ff\u0080=\u007f\u00a0x";
  Set(u"n=" + bytes, shop_);
  EXPECT_EQ(store_.CookieHeader(shop_), u"n=" + bytes);
}

}  // namespace
}  // namespace velkor
