/*
 * Feeds a Content-Type value and raw body bytes to DecodeBody and compares the UTF-16 result with
 * the exact expected text. Each test holds a table of cases and passes every entry to
 * ExpectDecodes, except the last, which makes its calls directly because their order is what it
 * tests. Page and PageText build the same HTML page as bytes and as text, so a case can put one
 * declaration in the head and foreign bytes in the body. Between them the tables settle which
 * source names the character set, what applies when none does, and what malformed bytes become.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "net/DecodeBody.h"

namespace velkor {
namespace {

// Reads two hex digits per byte, so "d6d0" gives the bytes 0xD6 and 0xD0. A digit that does not
// start a number makes std::stoi throw, and for the constants below that would happen before main.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  // Testing i + 1 keeps a lone last digit from being read as a byte; it is dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// "中文天下大同，人人平安。" in the character sets the marketplace's pages use.
constexpr std::u16string_view kChinese = u"中文天下大同，人人平安。";
// Holds the twelve characters of kChinese at two bytes each, 24 bytes in all. Changing the
// sentence means changing this, the Big5 bytes and the UTF-8 text together, since the tests expect
// kChinese from each of them.
const std::string kGbk = FromHex("d6d0cec4cceccfc2b4f3cdaca3acc8cbc8cbc6bdb0b2a1a3");
const std::string kBig5 = FromHex("a4a4a4e5a4d1a455a46aa650a141a448a448a5ada677a143");
const std::string kUtf8 = "中文天下大同，人人平安。";
// "喆" is in GBK but not in GB2312; U+20000 takes four bytes in GB18030.
const std::string kGbkOnly = FromHex("86b4");
// Appended to two-byte text in its case, so the decoder has to switch from two-byte to four-byte
// characters in the middle of a body.
const std::string kGb18030FourBytes = FromHex("95328236");

std::u16string Decode(std::u16string_view contentType, std::string_view body) {
  return DecodeBody(contentType, body);
}

// The head goes in before the title and the body is copied byte for byte, in whatever character
// set the case needs. The markup around them is ASCII, which reads the same in the character sets
// used here.
std::string Page(std::string_view head, std::string_view body) {
  return "<!DOCTYPE html>\n<html>\n<head>" + std::string(head) + "<title>t</title></head>\n<body>" +
         std::string(body) + "</body></html>";
}

// Must repeat the markup of Page exactly; a change to one without the other fails the cases built
// from both.
std::u16string PageText(std::u16string_view head, std::u16string_view body) {
  return u"<!DOCTYPE html>\n<html>\n<head>" + std::u16string(head) +
         u"<title>t</title></head>\n<body>" + std::u16string(body) + u"</body></html>";
}

// Body is a std::string because UTF-16 and UTF-32 bodies contain zero bytes. A plain literal stops
// at its first zero, so those cases build the string with an explicit length.
struct Case {
  const char* Name;
  std::u16string ContentType;
  std::string Body;
  std::u16string Text;
};

// EXPECT rather than ASSERT lets the remaining entries of a table run after one fails, and the
// name tells which entry it was.
void ExpectDecodes(const Case& c) {
  EXPECT_EQ(Decode(c.ContentType, c.Body), c.Text) << c.Name;
}

TEST(DecodeBody, GivesTheSameChineseTextFromEveryChineseCharacterSet) {
  // The different byte strings must all end in the same text. The gb2312 entry passes only if that
  // label is decoded with the larger GBK set, because its last character lies outside GB2312.
  const Case cases[] = {
      {"GBK", u"text/html; charset=GBK", kGbk, std::u16string(kChinese)},
      {"CP936", u"text/html; charset=cp936", kGbk, std::u16string(kChinese)},
      {"GB2312 label on GBK bytes", u"text/html; charset=gb2312", kGbk + kGbkOnly,
       std::u16string(kChinese) + u"喆"},
      {"GB18030", u"text/html; charset=GB18030", kGbk + kGb18030FourBytes,
       std::u16string(kChinese) + u"\U00020000"},
      {"Big5", u"text/html; charset=big5", kBig5, std::u16string(kChinese)},
      {"UTF-8", u"text/html; charset=utf-8", kUtf8, std::u16string(kChinese)},
      {"GBK in a meta", u"text/html", Page("<meta charset=\"gbk\">", kGbk),
       PageText(u"<meta charset=\"gbk\">", kChinese)},
  };
  for (const Case& c : cases)
    ExpectDecodes(c);
}

TEST(DecodeBody, PrefersThePagesOwnDeclarationToTheHeader) {
  const std::u16string gbkText = std::u16string(kChinese);
  // Where the page's declaration counts, the bytes are not valid under the header's character set,
  // so the wrong choice cannot pass. In the entry without a charset, E4 B8 AD must become three
  // characters, although the header's utf-8 would make it one. In the last two the bytes are
  // UTF-8, so obeying the meta would spoil the text.
  const Case cases[] = {
      {"meta charset over header", u"text/html; charset=utf-8", Page("<meta charset=gbk>", kGbk),
       PageText(u"<meta charset=gbk>", gbkText)},
      {"meta Content-Type over header", u"text/html; charset=utf-8",
       Page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", kGbk),
       PageText(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
                gbkText)},
      {"meta Content-Type without charset replaces the header's", u"text/html; charset=utf-8",
       Page("<meta http-equiv='content-type' content='text/html'>", "\xE4\xB8\xAD"),
       PageText(u"<meta http-equiv='content-type' content='text/html'>", u"\u00E4\u00B8\u00AD")},
      {"meta in a text/html-sandboxed page", u"text/html-sandboxed; charset=utf-8",
       Page("<meta charset=gbk>", kGbk), PageText(u"<meta charset=gbk>", gbkText)},
      {"meta in the body ignored", u"text/html; charset=utf-8",
       Page("", "<meta charset=gbk>" + kUtf8), PageText(u"", u"<meta charset=gbk>" + gbkText)},
      {"meta in a text/plain page ignored", u"text/plain; charset=utf-8",
       Page("<meta charset=gbk>", kUtf8), PageText(u"<meta charset=gbk>", gbkText)},
  };
  for (const Case& c : cases)
    ExpectDecodes(c);
}

TEST(DecodeBody, FallsBackToTheTextDefaultsAndToOneCharacterPerByte) {
  // One character per byte means that byte D6 becomes U+00D6, even where D6 D0 would be a
  // character in GBK. The us-ascii default differs: each byte above 7F becomes U+FFFD, so C3 A9
  // gives two of them. An unknown or unsupported name is not an error but falls back to one
  // character per byte.
  const Case cases[] = {
      {"text/html without charset", u"text/html", Page("", "\xD6\xD0"),
       PageText(u"", u"\u00D6\u00D0")},
      {"text/plain without charset", u"TEXT/PLAIN", "\x80\xFF", u"\u0080\u00FF"},
      {"text/xml without charset is us-ascii", u"text/xml", "<a>\xC3\xA9</a>",
       u"<a>\uFFFD\uFFFD</a>"},
      {"text/atom+xml without charset is us-ascii", u"text/atom+xml", "\xE9", u"\uFFFD"},
      {"no Content-Type", u"", "\xD6\xD0", u"\u00D6\u00D0"},
      {"image type", u"image/png", "\x89PNG", u"\u0089PNG"},
      {"unknown name", u"text/html; charset=x-unknown", Page("", kUtf8.substr(0, 3)),
       PageText(u"", u"\u00E4\u00B8\u00AD")},
      {"registry name without a decoder", u"text/plain; charset=VISCII", "\xC3", u"\u00C3"},
      {"ISO-8859-1 keeps the C1 range", u"text/plain; charset=iso-8859-1", "\x80\x9F",
       u"\u0080\u009F"},
      {"empty body", u"text/html; charset=utf-8", "", u""},
  };
  for (const Case& c : cases)
    ExpectDecodes(c);
}

TEST(DecodeBody, ReadsXmlByItsOwnRulesWhateverTheHeaderSays) {
  // The charset in the header is wrong on purpose in the first three entries, so following it
  // would change the text. A byte-order mark outranks the declaration and stays in the result as
  // U+FEFF. The last entry has no mark: its 16 bytes are eight UTF-16 units, recognisable by the
  // zero byte before each ASCII character.
  const Case cases[] = {
      {"no mark, no declaration: UTF-8", u"application/xml; charset=gbk", "<a>" + kUtf8 + "</a>",
       u"<a>" + std::u16string(kChinese) + u"</a>"},
      {"declaration without encoding: UTF-8", u"application/rss+xml; charset=iso-8859-1",
       "<?xml version=\"1.0\"?><a>\xC3\xA9</a>", u"<?xml version=\"1.0\"?><a>\u00E9</a>"},
      {"external parsed entity", u"application/xml-external-parsed-entity; charset=gbk", kUtf8,
       std::u16string(kChinese)},
      {"encoding in the declaration", u"application/xml",
       "<?xml version='1.0' encoding='GBK'?><a>" + kGbk + "</a>",
       u"<?xml version='1.0' encoding='GBK'?><a>" + std::u16string(kChinese) + u"</a>"},
      {"XHTML: a meta does not count", u"application/xhtml+xml", Page("<meta charset=gbk>", kUtf8),
       PageText(u"<meta charset=gbk>", kChinese)},
      {"byte-order mark over the declaration", u"application/xml",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='GBK'?>" + kUtf8,
       u"\uFEFF<?xml version='1.0' encoding='GBK'?>" + std::u16string(kChinese)},
      {"UTF-16LE with mark", u"image/svg+xml", std::string("\xFF\xFE<\0a\0/\0>\0", 10),
       u"\uFEFF<a/>"},
      {"UTF-16BE without mark", u"application/xml", std::string("\0<\0?\0x\0m\0l\0 \0?\0>", 16),
       u"<?xml ?>"},
  };
  for (const Case& c : cases)
    ExpectDecodes(c);
}

TEST(DecodeBody, KeepsTheByteOrderMarkAndHonoursItForUtf16AndUtf32) {
  // The mark selects the byte order and still appears in the text, so FF FE 6F 00 gives U+FEFF and
  // "o". Without a mark the high byte comes first, so 00 6F is "o".
  const Case cases[] = {
      {"UTF-8", u"text/plain; charset=utf-8", "\xEF\xBB\xBFok", u"\uFEFFok"},
      {"UTF-16 little-endian mark", u"text/plain; charset=utf-16", std::string("\xFF\xFEo\0k\0", 6),
       u"\uFEFFok"},
      {"UTF-16 big-endian mark", u"text/plain; charset=UTF-16", std::string("\xFE\xFF\0o\0k", 6),
       u"\uFEFFok"},
      {"UTF-16 without mark is big-endian", u"text/plain; charset=utf-16", std::string("\0o\0k", 4),
       u"ok"},
      {"UTF-16 alias", u"text/plain; charset=csUnicode", std::string("\xFF\xFEo\0", 4), u"\uFEFFo"},
      {"UTF-16LE keeps its mark", u"text/plain; charset=utf-16le", std::string("\xFF\xFEo\0", 4),
       u"\uFEFFo"},
      {"UTF-32 little-endian mark", u"text/plain; charset=utf-32",
       std::string("\xFF\xFE\0\0o\0\0\0", 8), u"\uFEFFo"},
      {"UTF-32 without mark is big-endian", u"text/plain; charset=utf-32",
       std::string("\0\0\0o", 4), u"o"},
  };
  for (const Case& c : cases)
    ExpectDecodes(c);
}

TEST(DecodeBody, TurnsMalformedBytesIntoReplacementCharactersWithoutCuttingTheText) {
  // A cut sequence gives one U+FFFD however many of its bytes came: E4 B8 at the end is one, not
  // two. A lead byte must not swallow the ASCII that follows, or "<a>" markup would lose its "<".
  // Some literals are split in two because a hex escape takes in every hex digit after it, and
  // "\xFFb" would be a single escape.
  const Case cases[] = {
      {"UTF-8 stray byte", u"text/plain; charset=utf-8",
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"UTF-8 cut sequence at the end", u"text/plain; charset=utf-8", "a\xE4\xB8", u"a\uFFFD"},
      {"GBK lead byte at the end", u"text/plain; charset=gbk", kGbk + "\xD6",
       std::u16string(kChinese) + u"\uFFFD"},
      // Code page 936 leaves ASCII runs out of ICU; the runs between must end on characters.
      {"GBK lead byte before ASCII", u"text/plain; charset=gbk", "<a>\x81</a>", u"<a>\uFFFD</a>"},
      {"GBK lead byte before a space", u"text/plain; charset=gbk", "\x81 x", u"\uFFFD x"},
      {"GBK lead byte before DEL", u"text/plain; charset=gbk", "\x81\x7F", u"\uFFFD\u007F"},
      {"GBK single bytes", u"text/plain; charset=gbk",
       "a\x80"
       "b\xD6\xD0",
       u"a\u20ACb中"},
      {"GB18030 four-byte start before ASCII", u"text/plain; charset=gb18030", "\x81\x30 ",
       u"\uFFFD0 "},
      {"Shift_JIS, whose own substitute is U+001A", u"text/plain; charset=shift_jis",
       "a\xFF"
       "b",
       u"a\uFFFDb"},
      {"EUC-KR, likewise", u"text/plain; charset=euc-kr", "\xFF", u"\uFFFD"},
      {"us-ascii high byte", u"text/plain; charset=us-ascii", "\x80z", u"\uFFFDz"},
      {"UTF-16 odd length", u"text/plain; charset=utf-16le", std::string("o\0k", 3), u"o\uFFFD"},
  };
  for (const Case& c : cases)
    ExpectDecodes(c);
}

TEST(DecodeBody, GivesTheSameTextOnRepeatedAndInterleavedCalls) {
  // The converters are kept between pages; no state may leak from one page to the next.
  for (int round = 0; round < 3; ++round) {
    // Ends on a lead byte with its second byte missing. Were it kept in the converter, it would
    // join the first byte of the next GBK body.
    EXPECT_EQ(Decode(u"text/plain; charset=gbk", kGbk + "\xD6"),
              std::u16string(kChinese) + u"\uFFFD");
    EXPECT_EQ(Decode(u"text/plain; charset=utf-8", "a\xE4\xB8"), u"a\uFFFD");
    // Comes after the cut GBK body of the same round, so a leftover D6 would show at the start of
    // this text.
    EXPECT_EQ(Decode(u"text/plain; charset=gbk", kGbk), kChinese);
    // The escape sequence switches ISO-2022-JP to a two-byte character set and gives no text
    // itself.
    EXPECT_EQ(Decode(u"text/plain; charset=iso-2022-jp", "\x1B$B"), u"");
    // If that switch outlived the previous call, "a" and "b" would be read as the two halves of
    // one character.
    EXPECT_EQ(Decode(u"text/plain; charset=iso-2022-jp", "ab"), u"ab");
  }
}

}  // namespace
}  // namespace velkor
