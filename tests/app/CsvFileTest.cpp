#include <gtest/gtest.h>

#include <string>

#include "app/CsvFile.h"
#include "app/ResultListRows.h"
#include "harvest/ResultList.h"

namespace velkor::test {
namespace {

// Only the number and the title vary between tests; the six other texts are fixed, so expected
// lines can be spelled out.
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
  // An empty list still gives the byte order mark and the caption line.
  EXPECT_EQ(CsvText(ResultListRows(ResultList()), CsvFormulas::Defused),
            "\xEF\xBB\xBF"
            "店铺ID,旺旺ID,地址,销量,(单击销量排序)手机号,主营(双击打开店铺网页),店铺网页地址\r\n");
}

}  // namespace
}  // namespace velkor::test
