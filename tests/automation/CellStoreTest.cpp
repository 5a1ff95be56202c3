/*
 * Checks the store that holds a sheet's cells before they are written out. Cells go in as UTF-16
 * in arbitrary order and come back through a visitor as UTF-8, sorted by row and then column, with
 * overlong texts cut on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "automation/CellStore.h"

namespace velkor {
namespace {

using Cell = std::tuple<std::uint32_t, std::uint16_t, std::string>;

// Copies each text out of its view, so the result does not depend on how long the store keeps the
// characters.
std::vector<Cell> InRowOrder(CellStore& cells) {
  std::vector<Cell> visited;
  cells.ForEachInRowOrder([&](std::uint32_t row, std::uint16_t column, std::string_view text) {
    visited.emplace_back(row, column, std::string(text));
  });
  return visited;
}

// Writing an empty text removes a cell: (1, 3) disappears after its second write, and (2, 1) never
// shows up at all.
TEST(CellStore, GivesCellsInRowOrderWithTheLastWriteWinning) {
  CellStore cells;
  cells.Set(1, 0, u"b");
  cells.Set(0, 2, u"c");
  cells.Set(0, 0, u"first");
  cells.Set(0, 0, u"a");
  cells.Set(1, 3, u"gone");
  cells.Set(1, 3, u"");
  cells.Set(2, 1, u"");
  EXPECT_EQ(InRowOrder(cells), (std::vector<Cell>{{0, 0, "a"}, {0, 2, "c"}, {1, 0, "b"}}));
}

TEST(CellStore, KeepsTextsAsUtf8WithLoneSurrogatesReplaced) {
  CellStore cells;
  cells.Set(0, 0, u"店铺\U0001F600");
  cells.Set(0, 1, std::u16string(u"a") + char16_t(0xD800) + u"b");
  // The literal is split before the b, because a hex escape would otherwise take that letter as
  // one more digit.
  EXPECT_EQ(InRowOrder(cells),
            (std::vector<Cell>{{0, 0, "\xE5\xBA\x97\xE9\x93\xBA\xF0\x9F\x98\x80"},
                               {0, 1,
                                "a\xEF\xBF\xBD"
                                "b"}}));
}

// The limit counts UTF-16 units. In the third text the emoji's two units would fall on either side
// of it, so the whole pair is dropped and one unit fewer than the limit remains.
TEST(CellStore, CutsTextsAtTheCellLimitWithoutSplittingACharacter) {
  const std::u16string atLimit(CellStore::kMaxCellText, u'x');
  std::u16string pairAcrossLimit(CellStore::kMaxCellText - 1, u'y');
  pairAcrossLimit += u"\U0001F600z";
  CellStore cells;
  cells.Set(0, 0, atLimit);
  cells.Set(0, 1, atLimit + u"overflow");
  cells.Set(0, 2, pairAcrossLimit);
  const auto visited = InRowOrder(cells);
  ASSERT_EQ(visited.size(), 3u);
  EXPECT_EQ(std::get<2>(visited[0]), std::string(CellStore::kMaxCellText, 'x'));
  EXPECT_EQ(std::get<2>(visited[1]), std::string(CellStore::kMaxCellText, 'x'));
  EXPECT_EQ(std::get<2>(visited[2]), std::string(CellStore::kMaxCellText - 1, 'y'));
}

}  // namespace
}  // namespace velkor
