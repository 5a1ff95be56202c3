#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harvest/PageCount.h"
#include "platform/Utf.h"

namespace velkor::test {
namespace {

// The page count follows the integer rules of the sales column; a count below
// 1 gives nothing, as does a text those rules reject.
TEST(ReadPageCountTest, FollowsTheIntegerRulesOfTheSalesColumn) {
  const struct {
    std::u16string text;
    std::optional<int> count;
  } cases[] = {
      {u"2", 2},
      {u"+2", 2},
      {u" 2", 2},
      {u"02", 2},
      {u"$2", 2},
      {u"0x2", 2},
      {u"100", 100},
      {u"", std::nullopt},
      {u"abc", std::nullopt},
      {u"0", std::nullopt},
      {u"-2", std::nullopt},
      {u"3 ", std::nullopt},
      {u"1.5", std::nullopt},
      {u"$", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ReadPageCount(c.text), c.count);
  }
}

}  // namespace
}  // namespace velkor::test
