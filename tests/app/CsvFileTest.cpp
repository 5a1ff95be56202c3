#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CsvFile.h"
#include "app/ResultListRows.h"
#include "harvest/ResultList.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/TempDir.h"
#include "support/WorkbookReadBack.h"

namespace velkor::test {
namespace {

using ::testing::HasSubstr;

const std::vector<std::string> kCaptions = {
    "店铺ID",      "旺旺ID", "地址", "销量", "(单击销量排序)手机号", "主营(双击打开店铺网页)",
    "店铺网页地址"};

ShopRecord Record(std::u16string number, std::u16string title) {
  return {std::move(number), std::move(title),   u"旺旺", u"浙江 杭州", u"12", u"0571-1",
          u"连衣裙",         u"shop1.taobao.com"};
}

TEST(CsvFile, PythonReadsBackEveryTextAsWritten) {
  ResultList list;
  const std::u16string awkward[] = {u"女装:店",  u"a,b",      u"say \"hi\"", u"two\r\nlines",
                                    u"lone\nLF", u" padded ", u"",           u"\"",
                                    u"x\ry",     u"=1+1",     u"😀 emoji",    u"0013800138000"};
  for (const std::u16string& title : awkward)
    list.Append(Record(u"1", title));
  TempDir folder;
  SaveCsvFile(ResultListRows(list), folder / "rows.csv");

  const CsvRows rows = ReadCsvWithPython(folder / "rows.csv");
  ASSERT_EQ(rows.size(), std::size(awkward) + 1);
  EXPECT_EQ(rows[0], kCaptions);
  for (std::size_t i = 0; i < std::size(awkward); ++i) {
    EXPECT_EQ(rows[i + 1], (std::vector<std::string>{ToUtf8(awkward[i]), "旺旺", "浙江 杭州", "12",
                                                     "0571-1", "连衣裙", "shop1.taobao.com"}))
        << i;
  }
}

TEST(CsvFile, BeginsWithAByteOrderMarkAndEndsEveryLineWithCrLf) {
  ResultList list;
  list.Append(Record(u"7", u"a"));
  EXPECT_EQ(CsvText(ResultListRows(list)),
            "\xEF\xBB\xBF"
            "店铺ID,旺旺ID,地址,销量,(单击销量排序)手机号,主营(双击打开店铺网页),店铺网页地址\r\n"
            "a,旺旺,浙江 杭州,12,0571-1,连衣裙,shop1.taobao.com\r\n");
  EXPECT_EQ(CsvText(ResultListRows(ResultList())),
            "\xEF\xBB\xBF"
            "店铺ID,旺旺ID,地址,销量,(单击销量排序)手机号,主营(双击打开店铺网页),店铺网页地址\r\n");
}

TEST(CsvFile, AFileThatCannotBeWrittenNamesThePathAndTheReason) {
  TempDir folder;
  const auto path = folder / "missing" / "rows.csv";
  try {
    SaveCsvFile(ResultListRows(ResultList()), path);
    FAIL() << "no failure";
  } catch (const FileFailure& failure) {
    EXPECT_THAT(ToUtf8(failure.Message()),
                HasSubstr("\"" + path.string() + "\". No such file or directory"));
  }
}

}  // namespace
}  // namespace velkor::test
