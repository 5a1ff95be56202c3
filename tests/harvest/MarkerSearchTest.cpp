#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "harvest/MarkerSearch.h"

namespace velkor {
namespace {

// Texts and markers over a small alphabet, so that near matches, matches at
// every place of a vector step and matches at the very end all occur. U+4E3C
// shares its low byte with "<".
class TextMaker {
 public:
  std::u16string Make(std::size_t length) {
    static constexpr char16_t kAlphabet[] = {u'<', u'a', u'>', u'\x4E3C', u'\xD800'};
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += kAlphabet[Below(std::size(kAlphabet))];
    }
    return text;
  }
  std::size_t Below(std::size_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state_ >> 33) % bound;
  }

 private:
  std::uint64_t state_ = 1;
};

TEST(FindMarker, AgreesWithPlainSearchForShortAndLongMarkers) {
  TextMaker maker;
  for (std::size_t length = 0; length <= 120; length += 1 + length / 8) {
    for (int round = 0; round < 40; ++round) {
      const std::u16string text = maker.Make(length);
      // Short markers at random, long ones mostly cut from the text itself.
      const std::size_t markerLength = round % 2 == 0 ? 1 + maker.Below(5) : 30 + maker.Below(12);
      const bool cut = round % 4 == 1 && markerLength <= length;
      const std::u16string marker =
          cut ? text.substr(maker.Below(length - markerLength + 1), markerLength)
              : maker.Make(markerLength);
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

}  // namespace
}  // namespace velkor
