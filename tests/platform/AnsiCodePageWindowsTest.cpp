#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AnsiCodePage.h"

namespace velkor {
namespace {

// The code page the test was started for: Wine takes it from the Unix locale.
std::string ExpectedCodePage() {
  const char* number = std::getenv("VELKOR_TEST_ACP");
  return number == nullptr ? "" : number;
}

struct Conversion {
  std::u16string text;
  std::string bytes;
};

// Windows' conversion with no flags: best-fit look-alikes where ICU's reading
// of the same code page on Linux writes "?", one "?" for each half of a pair
// of surrogates, and "?" rather than U+FFFD for a broken double-byte character.
std::vector<Conversion> EncodeCases(const std::string& codePage) {
  if (codePage == "936")
    return {
        {u"连衣裙", "\xC1\xAC\xD2\xC2\xC8\xB9"},
        {u"ａ!", "\xA3\xE1!"},
        {u"Ā", "\xA8\xA1"},
        {u"À", "\xA8\xA4"},
        {u"a\U0001F600b", "a??b"},
        {std::u16string(1, u'\xD800') + u"x", "?x"},
        {u"\u00A0\u00AE", "??"},
    };
  return {
      {u"é€ x", "\xE9\x80 x"},
      {u"连衣裙", "???"},
      {u"ａ！", "a!"},
      {u"Āł", "Al"},
      {u"\u2122\u2022", "\x99\x95"},
      {u"a\U0001F600b", "a??b"},
      {std::u16string(1, u'\xDC00'), "?"},
  };
}

std::vector<Conversion> DecodeCases(const std::string& codePage) {
  if (codePage == "936")
    return {
        {u"连衣裙", "\xC1\xAC\xD2\xC2\xC8\xB9"},
        {u"€", "\x80"},
        {u"a?", "a\xC1"},
        {u"?", "\x81\x30"},
    };
  return {
      {u"é€", "\xE9\x80"},
      {u"\u0081\u00FF", "\x81\xFF"},
      {u"\u00C1\u00AC", "\xC1\xAC"},
  };
}

TEST(AnsiCodePageWindows, IsTheOneWindowsNames) {
  ASSERT_FALSE(ExpectedCodePage().empty()) << "VELKOR_TEST_ACP is not set";
  EXPECT_EQ(AnsiCodePage::System().Name(), "windows-" + ExpectedCodePage());
}

TEST(AnsiCodePageWindows, EncodesAsWindowsDoesWithItsBestFitCharacters) {
  for (const Conversion& c : EncodeCases(ExpectedCodePage())) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(AnsiCodePage::System().Encode(c.text), c.bytes);
  }
  EXPECT_EQ(AnsiCodePage::System().Encode(u""), "");
}

TEST(AnsiCodePageWindows, DecodesAsWindowsDoes) {
  for (const Conversion& c : DecodeCases(ExpectedCodePage())) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(AnsiCodePage::System().Decode(c.bytes), c.text);
  }
  EXPECT_EQ(AnsiCodePage::System().Decode(""), u"");
}

TEST(AnsiCodePageWindows, ConvertsLongTexts) {
  std::u16string text;
  for (int i = 0; i < 20000; ++i)
    text += ExpectedCodePage() == "936" ? u"店铺a" : u"café ";
  EXPECT_EQ(AnsiCodePage::System().Decode(AnsiCodePage::System().Encode(text)), text);
}

}  // namespace
}  // namespace velkor
