#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CsvFile.h"
#include "app/ResultListRows.h"
#include "harvest/ResultList.h"
#include "platform/AsciiText.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace velkor::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

ShopRecord Record(std::u16string number, std::u16string title) {
  return {std::move(number), std::move(title),   u"旺旺", u"浙江 杭州", u"12", u"0571-1",
          u"连衣裙",         u"shop1.taobao.com"};
}

TEST(CsvFile, BeginsWithAByteOrderMarkAndEndsEveryLineWithCrLf) {
  ResultList list;
  list.Append(Record(u"7", u"a"), u"http://");
  EXPECT_EQ(CsvText(ResultListRows(list), CsvFormulas::Defused),
            "\xEF\xBB\xBF"
            "店铺ID,旺旺ID,地址,销量,(单击销量排序)手机号,主营(双击打开店铺网页),店铺网页地址\r\n"
            "a,旺旺,浙江 杭州,12,0571-1,连衣裙,shop1.taobao.com\r\n");
  EXPECT_EQ(CsvText(ResultListRows(ResultList()), CsvFormulas::Defused),
            "\xEF\xBB\xBF"
            "店铺ID,旺旺ID,地址,销量,(单击销量排序)手机号,主营(双击打开店铺网页),店铺网页地址\r\n");
}

// Rows handed one at a time give the CSV of the same rows held in a list,
// in pieces of about a mebibyte, and the same file; a stream that fails half
// way leaves no file.
TEST(CsvFile, RowsHandedOneAtATimeGiveTheSameCsvInPieces) {
  ResultList list;
  for (int i = 0; i < 20'000; ++i)
    list.Append(Record(DecimalText(i + 1), i % 2 ? u"=1+1" : u"a,\"b\""), u"http://");
  const ShopRecordStream stream = [&list](const TakeShopRecord& take) {
    for (int i = 0; i < list.Count(); ++i)
      take(list.Row(i));
  };
  std::vector<std::size_t> pieces;
  std::string streamed;
  WriteCsv(stream, CsvFormulas::Defused, [&](std::string_view piece) {
    pieces.push_back(piece.size());
    streamed += piece;
  });
  EXPECT_EQ(streamed, CsvText(ResultListRows(list), CsvFormulas::Defused));
  ASSERT_GE(pieces.size(), 2u);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
    EXPECT_LT(pieces[i], (1u << 20) + 1000u);

  TempDir folder;
  SaveCsvFile(stream, CsvFormulas::Raw, folder / "rows.csv");
  EXPECT_EQ(ReadFileBytes(folder / "rows.csv"), CsvText(ResultListRows(list), CsvFormulas::Raw));
  EXPECT_THROW(SaveCsvFile(
                   [&](const TakeShopRecord& take) {
                     stream(take);
                     throw std::runtime_error("the journal failed");
                   },
                   CsvFormulas::Raw, folder / "failed.csv"),
               std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder / "failed.csv"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace velkor::test
