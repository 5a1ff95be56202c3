#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harvest/KeywordFile.h"
#include "harvest/KeywordFileFixture.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/TempDir.h"

namespace velkor {
namespace {

class KeywordFileTest : public test::KeywordFileFixture {
 protected:
  static std::u16string List(const std::filesystem::path& path, const AnsiCodePage& codePage) {
    KeywordFile file(path);
    std::u16string list;
    file.AppendLinesTo(list, codePage);
    return list;
  }
};

TEST_F(KeywordFileTest, EndsLinesAtLfOrCrLfDropsLoneCrAndStopsAt1A) {
  // An LF ends a line rather than separating two, so "abc" and "abc\n" both give one line. A lone
  // CR vanishes but still counts as content: "\r" gives one empty line, while an empty file gives
  // none. The NUL case passes its length because a plain literal would end at the NUL.
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\x1A", {}},
      {"abc", {"abc"}},
      {"abc\n", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"a\rb\r\nc", {"ab", "c"}},
      {"a\r", {"a"}},
      {"\r", {""}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"x\ny\x1Az\n", {"x", "y"}},
      {"x\n\x1A\n", {"x"}},
      {"a|b c|\"d e\"", {"a|b c|\"d e\""}},
      {"\xEF\xBB\xBFkey", {"\xEF\xBB\xBFkey"}},
      {std::string("n\0l\n", 4), {std::string("n\0l", 3)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lines(Write(c.bytes)), c.lines) << testing::PrintToString(c.bytes);
}

TEST_F(KeywordFileTest, ReadsLinesLongerThanItsBufferAcrossReads) {
  const std::string longLine(200'000, 'k');
  // The CR is byte 65,535, the last of the first 64 KiB, and the LF opens the next block, so the
  // pair must be recognised across two reads.
  const std::string crLfAcrossBuffers = std::string(64 * 1024 - 1, 'a') + "\r\nb";
  EXPECT_EQ(Lines(Write(longLine + "\n" + longLine)), (std::vector{longLine, longLine}));
  EXPECT_EQ(Lines(Write(crLfAcrossBuffers)),
            (std::vector{std::string(64 * 1024 - 1, 'a'), std::string("b")}));
}

TEST_F(KeywordFileTest, JoinsDecodedLinesWithABar) {
  const AnsiCodePage gbk("GBK");
  const AnsiCodePage utf8("UTF-8");
  // 女装, 男鞋 in GBK; then a GBK lead byte that the line end cuts off.
  EXPECT_EQ(List(Write("\xC5\xAE\xD7\xB0\r\n\xC4\xD0\xD0\xAC\r\n"), gbk), u"女装|男鞋");
  EXPECT_EQ(List(Write("a\xC5\r\nb"), gbk), u"a\xFFFD|b");
  EXPECT_EQ(List(Write("女装\n\n男鞋"), utf8), u"女装||男鞋");
  // The bar goes between lines, so a single empty line adds nothing, while an empty line before x
  // gives "|x".
  EXPECT_EQ(List(Write("\n"), utf8), u"");
  EXPECT_EQ(List(Write("\nx"), utf8), u"|x");
  EXPECT_EQ(List(Write("a|b|c"), utf8), u"a|b|c");
}

TEST(HasKeywordFileExtension, AcceptsTxtInAnyLetterCaseOnly) {
  // "/d/.txt" counts as having the extension, although std::filesystem::path::extension() returns
  // nothing for such a name.
  for (const char16_t* name :
       {u"/d/keys.txt", u"/d/KEYS.TXT", u"/d/k.Txt", u"/d/a.b.txt", u"/d/.txt", u"keys.txt"})
    EXPECT_TRUE(HasKeywordFileExtension(name)) << ToUtf8(name);
  for (const char16_t* name : {u"/d/keys.csv", u"/d/keys", u"/d/keys.", u"/d/keys.txt.bak",
                               u"/d/keys.text", u"/d.txt/keys", u"/d/keys.tx", u"/d/keys.txtx"})
    EXPECT_FALSE(HasKeywordFileExtension(name)) << ToUtf8(name);
}

}  // namespace
}  // namespace velkor
