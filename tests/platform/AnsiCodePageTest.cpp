#include <gtest/gtest.h>

#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/Failure.h"

namespace velkor {
namespace {

const std::u16string kLoneHigh(1, u'\xD800');
const std::u16string kLoneLow(1, u'\xDC00');

struct EncodeCase {
  const char* codePage;
  std::u16string text;
  std::string bytes;
};

TEST(AnsiCodePage, EncodesWhatTheCodePageHoldsAndQuestionMarksTheRest) {
  const EncodeCase cases[] = {
      {"GBK", u"连衣裙", "\xC1\xAC\xD2\xC2\xC8\xB9"},
      {"GBK", u"a\U0001F600b", "a?b"},
      {"GBK", u"a" + kLoneHigh + u"b" + kLoneLow, "a?b?"},
      {"windows-1252", u"连衣裙", "???"},
      {"windows-1252", u"é€ x", "\xE9\x80 x"},
      {"windows-1252", kLoneLow + u"\U0001F600", "??"},
      {"ISO-8859-1", u"中é€", "?\xE9?"},
      {"GB18030", u"x" + kLoneHigh, "x?"},
      {"UTF-8", u"连\U0001F600", "\xE8\xBF\x9E\xF0\x9F\x98\x80"},
      {"UTF-8", kLoneHigh + u"a" + kLoneLow, "?a?"},
      {"UTF-8", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"GBK", u"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(AnsiCodePage(c.codePage).Encode(c.text), c.bytes);
  }
}

TEST(AnsiCodePage, DecodesAndReplacesInvalidBytesWithTheReplacementCharacter) {
  const EncodeCase cases[] = {
      {"GBK", u"连衣裙", "\xC1\xAC\xD2\xC2\xC8\xB9"},
      {"GBK", u"a\xFFFD", "a\xC1"},
      {"windows-1252", u"é€", "\xE9\x80"},
      {"windows-1253", u"a\xFFFD", "a\xFF"},
      {"Shift_JIS",
       u"\xFFFD"
       u"a\xFFFD",
       "\x80"
       "a\xFF"},
      {"UTF-8", u"连\xFFFD", "\xE8\xBF\x9E\xFF"},
      {"ISO-8859-1", u"\u0081\u00FF", "\x81\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(AnsiCodePage(c.codePage).Decode(c.bytes), c.text);
  }
}

TEST(AnsiCodePage, ConvertsLongTextsAndKeepsNoStateBetweenCalls) {
  const AnsiCodePage gbk("GBK");
  std::u16string text;
  for (int i = 0; i < 20000; ++i)
    text += u"店铺a";
  EXPECT_EQ(gbk.Decode(gbk.Encode(text)), text);
  EXPECT_EQ(gbk.Decode("\xC1"), u"\xFFFD");
  EXPECT_EQ(gbk.Decode("\xAC"), u"\xFFFD");
}

TEST(AnsiCodePage, RefusesACodePageIcuDoesNotKnow) {
  EXPECT_THROW(AnsiCodePage("no-such-code-page"), Failure);
}

}  // namespace
}  // namespace velkor
