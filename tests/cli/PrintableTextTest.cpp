#include <gtest/gtest.h>

#include <string>

#include "cli/PrintableText.h"

namespace velkor::test {
namespace {

TEST(PrintableTextTest, ControlCharactersBecomeTheReplacementCharacter) {
  const struct {
    std::u16string text;
    std::string printed;
  } cases[] = {
      {u"某某小店 Shop-1", "某某小店 Shop-1"},
      {u"", ""},
      // The edges of both ranges, and their neighbours that stay.
      {std::u16string(1, u'\0'), "\uFFFD"},
      {u"\x1F \x20", "\uFFFD  "},
      {u"~\x7F\x80\x9F\xA0", "~\uFFFD\uFFFD\uFFFD\u00A0"},
      {u"a\tb\r\nc", "a\uFFFDb\uFFFD\uFFFDc"},
      // What a hostile title would do to a terminal: clear it, retitle the
      // window, go home, and the same through the one-character CSI.
      {u"店\x1b[2J\x1b]0;pwned\x07\x1b[H", "店\uFFFD[2J\uFFFD]0;pwned\uFFFD\uFFFD[H"},
      {u"\x9b"
       u"31m红",
       "\uFFFD31m红"},
      // Characters outside the BMP pass whole.
      {u"\U0001F600", "\U0001F600"},
      // The bidirectional controls at the edges of both ranges, and other
      // format characters in and outside the BMP; their neighbours stay.
      {u"\u2029\u202A\u202E\u202F", "\u2029\uFFFD\uFFFD\u202F"},
      {u"\u2065\u2066\u2069\u206A", "\u2065\uFFFD\uFFFD\uFFFD"},
      {u"a\u200Eb\u061Cc\u00ADd\uFEFFe", "a\uFFFDb\uFFFDc\uFFFDd\uFFFDe"},
      {u"\U000E0001\U000E0041x", "\uFFFD\uFFFDx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(PrintableText(c.text), c.printed);
  }
}

}  // namespace
}  // namespace velkor::test
