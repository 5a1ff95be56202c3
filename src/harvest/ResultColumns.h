#pragma once

#include <array>
#include <string>
#include <string_view>

#include "harvest/ShopRecord.h"

namespace velkor {

enum class ColumnAlignment { Left, Right };

// One column of the result list: the field it shows, its caption, its width
// in pixels and how its texts align.
struct ResultColumn {
  std::u16string ShopRecord::*Field;
  std::u16string_view Caption;
  int Width;  // none for the automatic column
  ColumnAlignment Alignment;
};

// The columns in order; the window's list, its exports and the command-line
// program's files all read them from here.
inline constexpr std::array<ResultColumn, 8> kResultColumns{{
    {&ShopRecord::RowNumber, u" 索引", 50, ColumnAlignment::Left},
    {&ShopRecord::ShopTitle, u"店铺ID", 100, ColumnAlignment::Left},
    {&ShopRecord::WangwangId, u"旺旺ID", 100, ColumnAlignment::Left},
    {&ShopRecord::Address, u"地址", 100, ColumnAlignment::Left},
    {&ShopRecord::Sales, u"销量", 50, ColumnAlignment::Left},
    {&ShopRecord::Contact, u"(单击销量排序)手机号", 150, ColumnAlignment::Right},
    {&ShopRecord::MainBusiness, u"主营(双击打开店铺网页)", 0, ColumnAlignment::Left},
    {&ShopRecord::ShopUrl, u"店铺网页地址", 134, ColumnAlignment::Left},
}};

// The column that takes the width the others leave.
inline constexpr int kAutomaticColumn = 6;

// Exports leave out the row number: they hold the columns from here on.
inline constexpr int kFirstExportedColumn = 1;

}  // namespace velkor
