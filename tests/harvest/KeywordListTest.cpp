/*
 * Pins down how SplitKeywordList cuts text into keywords, through a table of inputs and expected
 * results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "harvest/KeywordList.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

struct SplitCase {
  std::u16string text;
  std::vector<std::u16string> keywords;
};

TEST(SplitKeywordList, SplitsOnBarsAndBlanksAndGroupsInQuotes) {
  const std::u16string lone(1, u'\xDC00');
  // A bar at the end leaves an empty keyword, but a blank after it removes that: "a|" gives two,
  // "a| " one. Quotes group only at the start of a keyword, and a doubled quote inside them stands
  // for one. The literal with \x01 is split because the following c would be read as a hex digit.
  const SplitCase cases[] = {
      {u"连衣裙|T恤", {u"连衣裙", u"T恤"}},
      {u"连衣裙 女|T恤", {u"连衣裙", u"女", u"T恤"}},
      {u"  a  |  b  ", {u"a", u"b"}},
      {u"a\tb\x01"
       u"c\r\nd",
       {u"a", u"b", u"c", u"d"}},
      {u"\"连衣裙 女\"|T恤", {u"连衣裙 女", u"T恤"}},
      {u"\"a\"\"b\"", {u"a\"b"}},
      {u"\"ab\"cd|e", {u"ab", u"cd", u"e"}},
      {u"\"a b|c", {u"a b|c"}},
      {u"\"a\"\"", {u"a\""}},
      {u"\"", {u""}},
      {u"\"\"|x", {u"", u"x"}},
      {u"ab\"cd", {u"ab\"cd"}},
      {u"a||b", {u"a", u"", u"b"}},
      {u"|a", {u"", u"a"}},
      {u"a|", {u"a", u""}},
      {u"a| ", {u"a"}},
      {u"|", {u"", u""}},
      {u"a b", {u"a", u"b"}},
      {u"a|a", {u"a", u"a"}},
      {u"", {}},
      {u" \t\r\n", {}},
      {std::u16string(u"a\0b|\0", 5), {std::u16string(u"a\0b", 3), std::u16string(1, u'\0')}},
      {lone + u"|\U0001F600", {lone, u"\U0001F600"}},
      {u"a\u3000b", {u"a\u3000b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(SplitKeywordList(c.text), c.keywords);
  }
}

}  // namespace
}  // namespace velkor
