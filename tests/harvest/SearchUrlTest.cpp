#include <gtest/gtest.h>

#include <climits>

#include "harvest/SearchFilters.h"
#include "harvest/SearchUrl.h"
#include "harvest/UrlEncodeKeyword.h"
#include "platform/AnsiCodePage.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

// Built once on first use and kept until the program ends, so the references held by EncodeCase
// stay valid.
const AnsiCodePage& Gbk() {
  static const AnsiCodePage page("GBK");
  return page;
}
const AnsiCodePage& Windows1252() {
  static const AnsiCodePage page("windows-1252");
  return page;
}
const AnsiCodePage& Utf8() {
  static const AnsiCodePage page("UTF-8");
  return page;
}

constexpr char16_t kSearchEndpoint[] = u"http://127.0.0.1:8080";

struct EncodeCase {
  const AnsiCodePage& codePage;
  std::u16string text;
  std::u16string encoded;
};

TEST(UrlEncodeKeyword, EncodesWhatTheCodePageKeeps) {
  const std::u16string loneHigh(1, u'\xD800');
  const std::u16string loneLow(1, u'\xDC00');
  // GBK and UTF-8 give the same result for 连衣裙 because the code page decides only which characters
  // survive; windows-1252 has none of the three and leaves question marks, %3F each. A surrogate
  // without its partner becomes U+FFFD, even with GBK.
  const EncodeCase cases[] = {
      {Gbk(), u"a b&c", u"a+b%26c"},
      {Gbk(), u"~", u"%7E"},
      {Gbk(), u"连衣裙", u"%E8%BF%9E%E8%A1%A3%E8%A3%99"},
      {Utf8(), u"连衣裙", u"%E8%BF%9E%E8%A1%A3%E8%A3%99"},
      {Windows1252(), u"连衣裙", u"%3F%3F%3F"},
      {Windows1252(), u"café€", u"caf%C3%A9%E2%82%AC"},
      {Gbk(), u"AZaz09!$'()*-.@_", u"AZaz09!$'()*-.@_"},
      {Gbk(), u"\"#%+,/:;<=>?[\\]^`{|}",
       u"%22%23%25%2B%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D"},
      {Utf8(), std::u16string(u"\0\t\x1F\x7F", 4), u"%00%09%1F%7F"},
      {Utf8(), u"\u0080\u07FF\uFFFD", u"%C2%80%DF%BF%EF%BF%BD"},
      {Utf8(), u"\U0001F600", u"%F0%9F%98%80"},
      {Gbk(), u"\U0001F600", u"%3F"},
      {Utf8(), u"a" + loneHigh + u"b" + loneLow, u"a%EF%BF%BDb%EF%BF%BD"},
      {Gbk(), loneLow + u"店" + loneHigh, u"%EF%BF%BD%E5%BA%97%EF%BF%BD"},
      {Gbk(), u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage.Name() + " " + ToUtf8(c.text));
    EXPECT_EQ(UrlEncodeKeyword(c.text, c.codePage), c.encoded);
  }
}

TEST(BuildSearchUrl, ComposesTheWorkedExample) {
  const std::u16string url =
      BuildSearchUrl(u"连衣裙", ShopTypeFragment(u"皇冠店"), LocValue(u"北京"),
                     GoodRateValue(u"98%以上"), 1, kSearchEndpoint, Gbk());
  EXPECT_EQ(url,
            u"http://127.0.0.1:8080/search?initiative_id=staobaoz_20150624"
            u"&q=%E8%BF%9E%E8%A1%A3%E8%A3%99&app=shopsearch&fs=1&isb=0&ratesum=11%2C15"
            u"&loc=%E5%8C%97%E4%BA%AC&goodrate=9800%2C&s=20");
}

TEST(BuildSearchUrl, SendsTheDefaultCharacterWhereTheCodePageLacksTheCharacters) {
  EXPECT_EQ(BuildSearchUrl(u"连衣裙", u"isb=1", LocValue(u"北京"), u"", 0, kSearchEndpoint,
                           Windows1252()),
            u"http://127.0.0.1:8080/search?initiative_id=staobaoz_20150624&q=%3F%3F%3F"
            u"&app=shopsearch&fs=1&isb=1&loc=%3F%3F&goodrate=&s=0");
}

TEST(BuildSearchUrl, LeavesEmptyValuesEmptyAndCountsTwentyShopsAPage) {
  EXPECT_EQ(BuildSearchUrl(u"", ShopTypeFragment(u"不限"), LocValue(u"所有地区"),
                           GoodRateValue(u"不限"), 2, kSearchEndpoint, Utf8()),
            u"http://127.0.0.1:8080/search?initiative_id=staobaoz_20150624&q="
            u"&app=shopsearch&fs=1&&loc=&goodrate=&s=40");
  EXPECT_TRUE(BuildSearchUrl(u"a", u"", u"a b", u"", 0, kSearchEndpoint, Utf8())
                  .ends_with(u"&loc=a+b&goodrate=&s=0"));
  EXPECT_TRUE(BuildSearchUrl(u"a", u"", u"", u"", INT_MAX, kSearchEndpoint, Utf8())
                  .ends_with(u"&s=42949672940"));
}

TEST(BuildSearchUrl, UsesTheCompiledEndpointByDefault) {
  EXPECT_TRUE(
      BuildSearchUrl(u"a", u"", u"", u"", 0)
          .starts_with(CompiledMarketSettings().SearchEndpoint + u"/search?initiative_id="));
}

}  // namespace
}  // namespace velkor
