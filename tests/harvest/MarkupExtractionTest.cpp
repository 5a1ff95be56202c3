/*
 * Checks ExtractBetween and SplitOnMarker on small hand-made texts. Both return views rather than
 * strings, so the tables compare the contents and also check that a non-empty view points into the
 * source text. The source must therefore outlive the result, and the static_asserts hold that rule
 * at compile time by probing whether a call with a temporary string is well-formed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/MarkupExtraction.h"

namespace velkor {
namespace {

// The end may equal the end of whole, so a view that reaches the last character counts as inside.
bool IsViewInto(std::u16string_view part, std::u16string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

template <class Text>
concept Extractable = requires(Text&& text) {
  ExtractBetween(std::forward<Text>(text), u"a", u"b");
};
template <class Text>
concept Splittable = requires(Text&& text) {
  SplitOnMarker(std::forward<Text>(text), u"a");
};

// Views into a temporary would dangle, so a temporary does not compile.
static_assert(Extractable<const std::u16string&> && !Extractable<std::u16string>);
static_assert(Splittable<std::u16string&> && !Splittable<std::u16string>);

TEST(ExtractBetween, TakesTheTrimmedTextBetweenTheFirstStartAndTheNextEnd) {
  struct Case {
    std::u16string text;
    std::u16string value;
  };
  const Case cases[] = {
      {u"abc<x> def </x>ghi", u"def"},
      {u"abc", u""},
      {u"<x>def", u""},
      {u"</x>a<x>b</x>", u"b"},
      {u"<x>a</x><x>b</x>", u"a"},
      {u"<x></x>", u""},
      {u"<x> \t\r\n </x>", u""},
      {u"<x>\u3000a\u00A0</x>", u"\u3000a\u00A0"},
      {u"<x>a &amp; <b>b</b></x>", u"a &amp; <b>b</b>"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    const std::u16string_view value = ExtractBetween(c.text, u"<x>", u"</x>");
    EXPECT_EQ(value, c.value);
    EXPECT_TRUE(value.empty() || IsViewInto(value, c.text));
  }
}

TEST(ExtractBetween, LooksForTheEndOnlyAfterTheWholeStartMarker) {
  // "x>" overlaps the start marker "<x" in "<x>" and does not count there.
  EXPECT_EQ(ExtractBetween(u"<x>a</x>", u"<x", u"x>"), u">a</");
  // The first a is the start and the second the end, so nothing lies between them; an end search
  // from index 0 would find the start marker itself.
  EXPECT_EQ(ExtractBetween(u"aaa", u"a", u"a"), u"");
  EXPECT_EQ(ExtractBetween(u"abab", u"ab", u"ab"), u"");
}

TEST(SplitOnMarker, CutsAtEveryOccurrenceAndTrimsThePieces) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> pieces;
  };
  // The expected pieces fit this order of steps: trim the whole text, drop empty pieces, then trim
  // each piece. Two adjacent markers therefore leave no piece, while a space between them leaves
  // an empty one.
  const Case cases[] = {
      {u"A找相似店铺B找相似店铺C", {u"A", u"B", u"C"}},
      {u"找相似店铺A", {u"A"}},
      {u"A找相似店铺找相似店铺B", {u"A", u"B"}},
      {u"A找相似店铺 找相似店铺B", {u"A", u"", u"B"}},
      {u"A找相似店铺", {u"A"}},
      {u"  A  ", {u"A"}},
      {u" \r\n\t ", {}},
      {u"", {}},
      {u" 找相似店铺 ", {}},
      {u" A 找相似店铺\n B \n找相似店铺 C ", {u"A", u"B", u"C"}},
      {u"找相似店找相似店铺铺", {u"找相似店", u"铺"}},
  };
  for (const Case& c : cases) {
    const auto pieces = SplitOnMarker(c.text, u"找相似店铺");
    EXPECT_EQ(std::vector<std::u16string>(pieces.begin(), pieces.end()), c.pieces)
        << "case " << &c - cases;
    for (const auto piece : pieces) {
      EXPECT_TRUE(piece.empty() || IsViewInto(piece, c.text));
    }
  }
}

TEST(SplitOnMarker, MarkerOccurrencesDoNotOverlap) {
  // The markers are taken at 0 and 2, the empty pieces there are dropped and ab remains.
  const auto pieces = SplitOnMarker(u"aaaaab", u"aa");
  EXPECT_EQ(std::vector<std::u16string>(pieces.begin(), pieces.end()),
            (std::vector<std::u16string>{u"ab"}));
}

TEST(SplitOnMarker, EmptyMarkerLeavesTheTrimmedTextWhole) {
  const auto pieces = SplitOnMarker(u" a b ", u"");
  EXPECT_EQ(std::vector<std::u16string>(pieces.begin(), pieces.end()),
            (std::vector<std::u16string>{u"a b"}));
}

}  // namespace
}  // namespace velkor
