#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "MarkerSearch.h"

namespace velkor {
namespace {

// Texts and markers over a small alphabet, so that near matches, matches at
// every position of the vector steps and matches at the very end all occur.
class TextMaker {
 public:
  std::u16string Make(std::size_t length) {
    static constexpr char16_t kAlphabet[] = {u'<', u'a', u'>', u'找', u'\xD800'};
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) {
      state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
      text += kAlphabet[(state_ >> 33) % std::size(kAlphabet)];
    }
    return text;
  }

 private:
  std::uint64_t state_ = 1;
};

TEST(FindMarker, AgreesWithPlainSearchAtEveryStartingPoint) {
  TextMaker maker;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 30; ++round) {
      const std::u16string text = maker.Make(length);
      const std::u16string marker = maker.Make(1 + round % 4);
      for (std::size_t from = 0; from <= length + 1; ++from) {
        ASSERT_EQ(FindMarker(text, marker, from), std::u16string_view(text).find(marker, from))
            << "length " << length << " round " << round << " from " << from;
      }
    }
  }
}

TEST(FindMarker, FindsLongMarkersThatCrossStepBoundaries) {
  const std::u16string marker = u"<div id=\"J_ShopList\" bx-name=\"shoplist\">";
  for (std::size_t before = 0; before < 20; ++before) {
    const std::u16string text =
        std::u16string(before, u'<') + u"<div id=\"J_ShopLisx\" bx-name=\"shoplist\">" + marker;
    EXPECT_EQ(FindMarker(text, marker), before + marker.size()) << before;
    EXPECT_EQ(FindMarker(text.substr(0, text.size() - 1), marker), std::u16string_view::npos);
  }
}

TEST(FindMarker, EmptyMarkerOccursWhereTheSearchStarts) {
  EXPECT_EQ(FindMarker(u"abc", u"", 2), 2u);
  EXPECT_EQ(FindMarker(u"abc", u"", 3), 3u);
  EXPECT_EQ(FindMarker(u"abc", u"", 4), std::u16string_view::npos);
}

TEST(TrimBlanks, RemovesOnlyCodeUnitsUpToTheSpace) {
  struct Case {
    std::u16string text;
    std::u16string trimmed;
  };
  const Case cases[] = {
      {u"", u""},
      {u" \t\r\n", u""},
      {std::u16string(u"\0\x01\x1F a b \x1F\0", 9), u"a b"},
      {u"!a!", u"!a!"},
      {u"\u3000a\u3000", u"\u3000a\u3000"},
      {u"\u00A0a\u00A0", u"\u00A0a\u00A0"},
      {u"\uFEFFa", u"\uFEFFa"},
      {u" \u3000 ", u"\u3000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed);
  }
}

}  // namespace
}  // namespace velkor
