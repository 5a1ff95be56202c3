/*
 * Checks how the texts chosen in the search filters become query values, and which empty filter is
 * reported first. Shop type and rating are looked up by exact text, with an unknown text giving an
 * empty value just as 不限 does; a region passes through unchanged except for 所有地区.
 */
#include <gtest/gtest.h>

#include <optional>

#include "harvest/SearchFilters.h"
#include "platform/Utf.h"

namespace velkor {
namespace {

struct Mapping {
  std::u16string text;
  std::u16string value;
};

TEST(SearchFilters, ShopTypeGivesItsQueryFragment) {
  // The values are already percent-encoded, %2C being a comma: 皇冠店 gives the range 11,15.
  // Surrounding spaces or full-width brackets prevent a match.
  const Mapping cases[] = {
      {u"淘宝店", u"isb=0"},
      {u"金冠店", u"isb=0&ratesum=16%2C"},
      {u"皇冠店", u"isb=0&ratesum=11%2C15"},
      {u"钻级店", u"isb=0&ratesum=6%2C10"},
      {u"心级店", u"isb=0&ratesum=1%2C5"},
      {u"天猫(商城)", u"isb=1"},
      {u"全球购", u"isb=0&shop_type=2"},
      {u"不限", u""},
      {u"天猫", u""},
      {u"天猫（商城）", u""},
      {u" 淘宝店", u""},
      {u"淘宝店 ", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ShopTypeFragment(c.text), c.value);
  }
}

TEST(SearchFilters, RatingThresholdGivesItsGoodrateValue) {
  // The percentage is scaled by a hundred, so 98% gives 9800 followed by an encoded comma and no
  // upper end.
  const Mapping cases[] = {
      {u"100%", u"10000%2C10010"},
      {u"99%以上", u"9900%2C"},
      {u"98%以上", u"9800%2C"},
      {u"97%以上", u"9700%2C"},
      {u"96%以上", u"9600%2C"},
      {u"不限", u""},
      {u"95%以上", u""},
      {u"100", u""},
      {u"  ", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(GoodRateValue(c.text), c.value);
  }
}

TEST(SearchFilters, RegionIsSentItselfExceptAllRegions) {
  EXPECT_EQ(LocValue(u"所有地区"), u"");
  EXPECT_EQ(LocValue(u"北京"), u"北京");
  EXPECT_EQ(LocValue(u"a b"), u"a b");
  EXPECT_EQ(LocValue(u" 所有地区"), u" 所有地区");
}

struct FilterCheck {
  std::u16string shopType, region, rating;
  std::optional<std::u16string> message;
};

TEST(SearchFilters, CheckFiltersRefusesTheFirstEmptyFilter) {
  // A blank but non-empty text passes the check; the order is shop type, region, rating.
  const FilterCheck cases[] = {
      {u"不限", u"所有地区", u"不限", std::nullopt},
      {u" ", u" ", u" ", std::nullopt},
      {u"", u"", u"", u"请选择店铺类型"},
      {u"", u"北京", u"不限", u"请选择店铺类型"},
      {u"不限", u"", u"", u"请选择地区"},
      {u"不限", u"北京", u"", u"请选择好评率"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.shopType + u"/" + c.region + u"/" + c.rating));
    EXPECT_EQ(CheckFilters(c.shopType, c.region, c.rating), c.message);
  }
}

}  // namespace
}  // namespace velkor
