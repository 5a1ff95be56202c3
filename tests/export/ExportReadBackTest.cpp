// The saved workbook as LibreOffice, a program we did not write, reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "VectorRows.h"
#include "export/Save2Excel.h"
#include "platform/Utf.h"
#include "support/TempDir.h"
#include "support/WorkbookReadBack.h"

namespace velkor {
namespace {

using test::CsvRows;
using test::VectorRows;

// Saves rows through the real export and hands back the path, for another program to read the
// file.
class ExportReadBack : public ::testing::Test {
 protected:
  std::filesystem::path Export(std::vector<ExportRow> rows) {
    const auto path = dir_ / "shops.xlsx";
    // A failed export is recorded but does not stop the helper, so the read-back after it may fail
    // as well. The completion callback is ignored here.
    EXPECT_TRUE(ExportToExcel(VectorRows(std::move(rows)), FromUtf8(path.string()), [](bool) {}));
    return path;
  }

 private:
  test::TempDir dir_;
};

// The values are ones a spreadsheet would alter if they were stored as numbers or formulas: 0012
// would become 12, 1E5 would become 100000, twenty digits would be rounded and =1+1 would be
// calculated.
TEST_F(ExportReadBack, HoldsTheRowsInListOrderAsTextsWithoutAHeader) {
  const auto workbook = Export({
      {u"女装:杭州小店", u"旺旺甲", u"浙江 杭州", u"1200", u"013800138000", u"女装 连衣裙",
       u"shop1.taobao.com"},
      {u"女装:\"引号\", 逗号", u"w2", u"广东 广州", u"0012", u"12345678901234567890", u"=1+1",
       u"shop2.taobao.com"},
      {u"女装:三", u"w3", u"北京", u"7", u"1E5", u" 12 ", u"shop3.taobao.com"},
  });
  EXPECT_EQ(test::ReadFirstSheetAsCsv(workbook),
            (CsvRows{{"女装:杭州小店", "旺旺甲", "浙江 杭州", "1200", "013800138000", "女装 连衣裙",
                      "shop1.taobao.com"},
                     {"女装:\"引号\", 逗号", "w2", "广东 广州", "0012", "12345678901234567890",
                      "=1+1", "shop2.taobao.com"},
                     {"女装:三", "w3", "北京", "7", "1E5", " 12 ", "shop3.taobao.com"}}));
}

TEST_F(ExportReadBack, OneRowFillsA1ToG1Only) {
  const auto workbook = Export({{u"a", u"b", u"c", u"d", u"e", u"f", u"g"}});
  EXPECT_EQ(test::ReadFirstSheetAsCsv(workbook), (CsvRows{{"a", "b", "c", "d", "e", "f", "g"}}));
}

// An empty sheet reads back as one row with one empty cell, not as no rows.
TEST_F(ExportReadBack, AnEmptyListGivesAnEmptySheetNamedSheet1) {
  const auto workbook = Export({});
  EXPECT_EQ(test::ReadSheetNames(workbook), std::vector<std::string>{"sheet1"});
  EXPECT_EQ(test::ReadFirstSheetAsCsv(workbook), CsvRows{{""}});
}

TEST_F(ExportReadBack, KeepsEmptyCellsEmptyCutsOverlongTextsAndReplacesLoneSurrogates) {
  const std::u16string overlong(40000, u'长');
  // 0xDC00 is a low surrogate with no high one before it and becomes U+FFFD, the bytes EF BF BD.
  // The emoji after it is a proper pair and must stay whole.
  const std::u16string loneSurrogate = std::u16string(u"a") + char16_t(0xDC00) + u"\U0001F600";
  const auto workbook = Export({
      {u"", u"b", u"", loneSurrogate, u"", u"", u"g"},
      {overlong, u"", u"", u"", u"", u"", u""},
  });
  std::string cut;
  // Excel allows 32767 characters in a cell, so 40000 are cut to that. The loop adds whole
  // characters because each one takes three bytes in UTF-8.
  for (int i = 0; i < 32767; ++i) {
    cut += "长";
  }
  EXPECT_EQ(test::ReadFirstSheetAsCsv(workbook),
            (CsvRows{{"", "b", "", "a\xEF\xBF\xBD\xF0\x9F\x98\x80", "", "", "g"},
                     {cut, "", "", "", "", "", ""}}));
}

// Characters that XML 1.0 forbids made the file unreadable (LibreOffice read
// one row of three, openpyxl refused it) and a NUL cut the cell: each is
// U+FFFD, and every other text reads back as it was.
TEST_F(ExportReadBack, ReplacesWhatXmlForbidsAndKeepsEveryOtherText) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the first text, which a plain literal would end at. The last
  // text ends in a high surrogate with nothing after it.
  const std::u16string forbidden[] = {
      u"a\0b"s,
      u"\x01\x08\x0B\x0C\x1F",
      u"x\uFFFEy\uFFFFz",
      u"q"s + char16_t(0xD800),
  };
  // XML 1.0 permits all of these, odd as some are. _x0041_ looks like the workbook format's own
  // escape for the letter A and must come back as those seven characters.
  const std::u16string kept[] = {u"tab\there", u"line\nbreak", u"\x7F\u0085\uFDD0\U0010FFFD",
                                 u"&<>\"' 女装 \U0001F600 _x0041_"};
  const auto workbook = Export({
      {forbidden[0], forbidden[1], forbidden[2], forbidden[3], kept[0], kept[1], kept[2]},
      {kept[3], u"b", u"c", u"d", u"e", u"f", u"g"},
      {u"3", u"b", u"c", u"d", u"e", u"f", u"g"},
  });
  const CsvRows expected = {
      {"a\uFFFDb", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", "x\uFFFDy\uFFFDz", "q\uFFFD", ToUtf8(kept[0]),
       ToUtf8(kept[1]), ToUtf8(kept[2])},
      {ToUtf8(kept[3]), "b", "c", "d", "e", "f", "g"},
      {"3", "b", "c", "d", "e", "f", "g"},
  };
  // Two independent readers must agree, as one may tolerate what the other refuses.
  EXPECT_EQ(test::ReadFirstSheetWithOpenpyxl(workbook), expected);
  EXPECT_EQ(test::ReadFirstSheetAsCsv(workbook), expected);
}

}  // namespace
}  // namespace velkor
