#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/AsciiText.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

TEST(AsciiText, LowersAndComparesOnlyAsciiLetters) {
  EXPECT_EQ(AsciiLowercase("Content-TYPE @[`{ 09"), "content-type @[`{ 09");
  EXPECT_EQ(AsciiLowercase(u"GBK ÀÉ Ａ Ω"), u"gbk ÀÉ Ａ Ω");
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Content-Type", "cONTENT-tYPE"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase(u"HttpOnly", u"HTTPONLY"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase(u"À", u"à"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase(u"Ａ", u"ａ"));
  // '@' and '`' sit next to the letters: a fold by bit would match them with '[' and '{'.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("http", "https"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase(u"https", u"http"));
}

TEST(AsciiText, ClassifiesOnlyAsciiDigitsAndLetters) {
  for (int c = 0; c < 0x80; ++c) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool hex = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    EXPECT_EQ(IsAsciiDigit(static_cast<char>(c)), digit) << c;
    EXPECT_EQ(IsAsciiLetter(static_cast<char>(c)), letter) << c;
    EXPECT_EQ(IsAsciiHexDigit(static_cast<char16_t>(c)), hex) << c;
  }
  for (const char16_t c : {u'\u00C0', u'\u00E0', u'\uFF21', u'\uFF10', u'\u0661'}) {
    EXPECT_FALSE(IsAsciiDigit(c) || IsAsciiLetter(c) || IsAsciiHexDigit(c)) << int{c};
  }
}

TEST(AsciiText, TrimsExactlyTheNamedCharacters) {
  struct Case {
    std::u16string Text;
    std::u16string Trimmed;
  };
  const Case cases[] = {
      {u"", u""},
      {u" \t\r\n", u""},
      {std::u16string(u"\0\x01\x1F a b \x1F\0", 9), u"a b"},
      {u"!a!", u"!a!"},
      {u"\u3000a\u3000", u"\u3000a\u3000"},
      {u"\u00A0a\u00A0", u"\u00A0a\u00A0"},
      {u"\uFEFFa", u"\uFEFFa"},
      {u" \u3000 ", u"\u3000"},
      {u"\x7F"
       u"a\x7F",
       u"\x7F"
       u"a\x7F"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrimAtOrBelowSpace(c.Text), c.Trimmed);

  EXPECT_EQ(TrimSpaceTabCrLf(" \t\r\n a b \n\r\t "), "a b");
  EXPECT_EQ(TrimSpaceTabCrLf("\fa\f"), "\fa\f");
  EXPECT_EQ(TrimSpaceTabCrLf("\va\v"), "\va\v");
  EXPECT_EQ(TrimSpaceTabCrLf(std::string("\0a\0", 3)), std::string("\0a\0", 3));
  EXPECT_EQ(TrimSpaceTabCrLfFf("\f \t\r\na\n\r\t \f"), "a");
  EXPECT_EQ(TrimSpaceTabCrLfFf("\va\v"), "\va\v");
  EXPECT_EQ(TrimSpaceTabCrLfFf(" \f "), "");
}

TEST(AsciiText, ParsesOnlyPlainDigitsUpToTheLimit) {
  struct Case {
    std::u16string Text;
    std::size_t MostDigits;
    std::optional<std::int64_t> Number;
  };
  const Case cases[] = {
      {u"0", 1, 0},
      {u"007", 3, 7},
      {u"65535", 5, 65535},
      {u"123456789", 9, 123456789},
      {u"1234567890", 9, std::nullopt},
      {u"999999999999999999", 18, 999999999999999999},
      {u"", 9, std::nullopt},
      {u"+1", 9, std::nullopt},
      {u"-1", 9, std::nullopt},
      {u" 1", 9, std::nullopt},
      {u"1 ", 9, std::nullopt},
      {u"1a", 9, std::nullopt},
      {u"0x1", 9, std::nullopt},
      {u"\u0661", 9, std::nullopt},  // ARABIC-INDIC DIGIT ONE
      {u"\uFF11", 9, std::nullopt},  // FULLWIDTH DIGIT ONE
  };
  EXPECT_EQ(ParseDecimal("65535", 5), 65535);
  EXPECT_EQ(ParseDecimal("-1", 5), std::nullopt);
  for (const Case& c : cases)
    EXPECT_EQ(ParseDecimal(c.Text, c.MostDigits), c.Number) << ToUtf8(c.Text);
}

TEST(AsciiText, WritesDecimalText) {
  EXPECT_EQ(DecimalText(0), u"0");
  EXPECT_EQ(DecimalText(20), u"20");
  EXPECT_EQ(DecimalText(-7), u"-7");
  EXPECT_EQ(DecimalText(std::numeric_limits<std::int64_t>::max()), u"9223372036854775807");
  EXPECT_EQ(DecimalText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

TEST(AsciiText, WidensEveryByteAndNarrowsBack) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte)
    bytes += static_cast<char>(byte);
  const std::u16string text = OneCharacterPerByte(bytes);
  ASSERT_EQ(text.size(), 256u);
  for (std::size_t i = 0; i < text.size(); ++i)
    EXPECT_EQ(text[i], static_cast<char16_t>(i));
  EXPECT_EQ(OneBytePerCharacter(text), bytes);
  EXPECT_EQ(OneBytePerCharacter(u"a\u0100b\u4E2D\uFFFD"), "a?b??");
}

}  // namespace
}  // namespace velkor
