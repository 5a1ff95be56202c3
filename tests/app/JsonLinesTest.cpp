#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "app/JsonLines.h"
#include "platform/FileFailure.h"
#include "platform/MessageOf.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

TEST(JsonLinesTest, EachRowIsAnObjectOfItsEightTextsInColumnOrder) {
  ResultList rows;
  EXPECT_EQ(JsonLinesText(rows), "");
  rows.Append({u"1", u"女装:店\"甲\"", u"ww\\1", u"浙江\t杭州", u"12", u"", u"a\r\nb\x01\x1f",
               u"shop1.taobao.com"},
              u"http://");
  rows.Append({u"2", u"x", std::u16string(1, u'\xD800'), u"", u"", u"", u"\u2028", u""},
              u"http://");
  EXPECT_EQ(JsonLinesText(rows),
            "{\"RowNumber\":\"1\",\"ShopTitle\":\"女装:店\\\"甲\\\"\",\"WangwangId\":\"ww\\\\1\","
            "\"Address\":\"浙江\\t杭州\",\"Sales\":\"12\",\"Contact\":\"\","
            "\"MainBusiness\":\"a\\r\\nb\\u0001\\u001f\",\"ShopUrl\":\"shop1.taobao.com\"}\n"
            "{\"RowNumber\":\"2\",\"ShopTitle\":\"x\",\"WangwangId\":\"\xEF\xBF\xBD\","
            "\"Address\":\"\",\"Sales\":\"\",\"Contact\":\"\",\"MainBusiness\":\"\xE2\x80\xA8\","
            "\"ShopUrl\":\"\"}\n")
      << "an unpaired surrogate becomes U+FFFD, so every line is UTF-8";
}

// As wherever a text is stored or written, a NUL is U+FFFD, not "\u0000".
TEST(JsonLinesTest, ANulIsTheReplacementCharacter) {
  ResultList rows;
  rows.Append({u"1", std::u16string(u"a\0b", 3), u"", u"", u"", u"", u"", u""}, u"http://");
  EXPECT_EQ(JsonLinesText(rows),
            "{\"RowNumber\":\"1\",\"ShopTitle\":\"a\uFFFDb\",\"WangwangId\":\"\","
            "\"Address\":\"\",\"Sales\":\"\",\"Contact\":\"\",\"MainBusiness\":\"\","
            "\"ShopUrl\":\"\"}\n");
}

// The file replaces an earlier one whole; one that cannot be written names
// its path and keeps nothing half-written.
TEST(JsonLinesTest, TheFileHoldsTheTextAndAFailedOneNamesItsPath) {
  TempDir folder;
  ResultList rows;
  rows.Append({u"1", u"a", u"", u"", u"", u"", u"", u""}, u"http://");
  WriteFileBytes(folder / "rows.jsonl", "an earlier, longer file\n");
  SaveJsonLinesFile(rows, folder / "rows.jsonl");
  EXPECT_EQ(ReadFileBytes(folder / "rows.jsonl"), JsonLinesText(rows));
  // Counts the folder's entries: the one expected is rows.jsonl itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
      << "no temporary file is left";

  const std::filesystem::path missing = folder / "missing" / "rows.jsonl";
  // The test asks only that the message contain the path, not how the reason is worded.
  try {
    SaveJsonLinesFile(rows, missing);
    ADD_FAILURE() << "a file in a missing folder was written";
  } catch (const FileFailure& failure) {
    EXPECT_NE(ToUtf8(MessageOf(failure)).find(missing.string()), std::string::npos)
        << ToUtf8(MessageOf(failure));
  }
}

// Rows handed one at a time give the same file, however many.
TEST(JsonLinesTest, RowsHandedOneAtATimeGiveTheSameFile) {
  TempDir folder;
  ResultList rows;
  for (int i = 0; i < 10'000; ++i)
    rows.Append({u"1", u"女装:店\"甲\"", u"ww", u"", u"", u"", std::u16string(50, u'店'), u""},
                u"http://");
  SaveJsonLinesFile(
      [&rows](const TakeShopRecord& take) {
        for (int i = 0; i < rows.Count(); ++i)
          take(rows.Row(i));
      },
      folder / "rows.jsonl");
  EXPECT_EQ(ReadFileBytes(folder / "rows.jsonl"), JsonLinesText(rows));
}

}  // namespace
}  // namespace velkor::test
