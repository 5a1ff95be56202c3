#include <gtest/gtest.h>

#include <string>

#include "net/SetCookie.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

using namespace std::chrono;

struct SetCookieRow {
  std::u16string Header;
  // The cookie as SerializeSetCookie writes it; empty when the header is ignored.
  std::u16string Expected;
};

// Every row is parsed; the result must be the expected cookie and read back the same.
void CheckRows(const std::vector<SetCookieRow>& rows) {
  for (const SetCookieRow& row : rows) {
    const std::optional<SetCookie> cookie = ParseSetCookie(row.Header);
    EXPECT_EQ(ToUtf8(cookie ? SerializeSetCookie(*cookie) : u""), ToUtf8(row.Expected))
        << "header: " << ToUtf8(row.Header);
    if (cookie) {
      EXPECT_EQ(ParseSetCookie(SerializeSetCookie(*cookie)), cookie)
          << "header: " << ToUtf8(row.Header);
    }
  }
}

TEST(SetCookieTest, MalformedNameValuePairs) {
  CheckRows({
      {u"", u""},
      {u"foo", u""},
      {u"\t", u""},
      {u"=bar", u""},
      {u" \t =bar", u""},
      {u";foo=bar", u""},
      {u"foo; a=b", u""},
      {u"a=", u"a=\"\""},
      {u"a==b", u"a=\"=b\""},
      {u"a=b=c", u"a=\"b=c\""},
      {u" a b = c d ", u"a b=\"c d\""},
      {u"\x01"
       u"a=b\x1f",
       u"a=\"b\""},
      {u"a=b;", u"a=\"b\""},
      {u"a=1\rX-Evil: y; Path=/x", u"a=\"1\""},
      {u"a=1\nb=2", u"a=\"1\""},
      {std::u16string(u"a=1\0b; Secure", 13), u"a=\"1\""},
      {u"a=1\x01\x7F; Secure", u"a=\"1\x01\x7F\"; Secure"},
      {u"a=\t1\tb\t; Secure", u"a=\"1\tb\"; Secure"},
      {u"\"a=b\"", u"\"a=\"b\"\""},
  });
}

TEST(SetCookieTest, AValueInDoubleQuotesLosesThem) {
  CheckRows({
      {u"a=\"b\"", u"a=\"b\""},
      {u"a=\"\"", u"a=\"\""},
      {u"a=\" b \"", u"a=\" b \""},
      {u"a=\"b\" ", u"a=\"b\""},
      {u"a=\"", u"a=\"\"\""},
      {u"a=\"b", u"a=\"\"b\""},
      {u"a=b\"", u"a=\"b\"\""},
      {u"a=\"b;c\"", u"a=\"\"b\""},
      {u"a=\"\"b\"\"", u"a=\"\"b\"\""},
  });
}

TEST(SetCookieTest, AttributesAreNamedWithoutRegardToCaseAndTheLastValidOneCounts) {
  CheckRows({
      {u"a=b; max-age=1; MAX-AGE=2", u"a=\"b\"; Max-Age=2"},
      {u"a=b; Max-Age=10; Max-Age=x", u"a=\"b\"; Max-Age=10"},
      {u"a=b; Max-Age= 20 ", u"a=\"b\"; Max-Age=20"},
      {u"a=b; Max-Age=-7", u"a=\"b\"; Max-Age=-7"},
      {u"a=b; Max-Age=+5", u"a=\"b\""},
      {u"a=b; Max-Age=-", u"a=\"b\""},
      {u"a=b; Max-Age=", u"a=\"b\""},
      {u"a=b; Max-Age=1.5", u"a=\"b\""},
      {u"a=b; Max-Age=99999999999999999999", u"a=\"b\"; Max-Age=1000000000000"},
      {u"a=b; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Expires=nonsense",
       u"a=\"b\"; Expires=Wed, 09 Jun 2021 10:18:14 GMT"},
      {u"a=b; EXPIRES=09-jun-21 10:18:14", u"a=\"b\"; Expires=Wed, 09 Jun 2021 10:18:14 GMT"},
      {u"a=b; Expires=Wed, 30 Feb 2021 10:18:14 GMT", u"a=\"b\""},
      {u"a=b; Domain=.Example.COM", u"a=\"b\"; Domain=.example.com"},
      {u"a=b; Domain=x.com; Domain=", u"a=\"b\"; Domain=.x.com"},
      {u"a=b; Domain=", u"a=\"b\""},
      {u"a=b; Domain=.", u"a=\"b\"; Domain=."},
      {u"a=b; Domain=..x", u"a=\"b\"; Domain=..x"},
      {u"a=b; Domain=127.0.0.1", u"a=\"b\"; Domain=.127.0.0.1"},
      {u"a=b; Path=/x; Path=relative", u"a=\"b\""},
      {u"a=b; Path=/x; Path", u"a=\"b\""},
      {u"a=b; Path=/x;Path=/y", u"a=\"b\"; Path=/y"},
      {u"a=b; Path==/y", u"a=\"b\""},
      {u"a=b; Secure=no; HttpOnly=whatever", u"a=\"b\"; Secure; HttpOnly"},
      {u"a=b;secure;HTTPONLY", u"a=\"b\"; Secure; HttpOnly"},
      {u"a=b; \"Secure\"; Securely; Http Only; Version=1; Comment=x", u"a=\"b\""},
      {u"a=b;;; ; =x;", u"a=\"b\""},
  });
}

TEST(SetCookieTest, HugeInputIsReadInFull) {
  const std::u16string value(100'000, u'v');
  std::optional<SetCookie> cookie = ParseSetCookie(u"big=" + value + u"; Path=/p");
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->Value, value);
  EXPECT_EQ(cookie->Path, u"/p");

  std::u16string attributes = u"many=1";
  for (int i = 0; i < 200'000; ++i)
    attributes += i % 2 ? u"; Path=/odd" : u"; x=y";
  attributes += u"; Max-Age=" + std::u16string(100'000, u'9');
  cookie = ParseSetCookie(attributes);
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->Path, u"/odd");
  EXPECT_EQ(cookie->MaxAge, 1'000'000'000'000);
}

}  // namespace
}  // namespace velkor
