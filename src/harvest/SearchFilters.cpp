#include "SearchFilters.h"

#include <span>

namespace velkor {

namespace {

struct FilterRow {
  std::u16string_view text;
  std::u16string_view value;
};

constexpr FilterRow kShopTypes[] = {
    {u"淘宝店", u"isb=0"},
    {u"金冠店", u"isb=0&ratesum=16%2C"},
    {u"皇冠店", u"isb=0&ratesum=11%2C15"},
    {u"钻级店", u"isb=0&ratesum=6%2C10"},
    {u"心级店", u"isb=0&ratesum=1%2C5"},
    {u"天猫(商城)", u"isb=1"},
    {u"全球购", u"isb=0&shop_type=2"},
    {u"不限", u""},
};

constexpr FilterRow kGoodRates[] = {
    {u"100%", u"10000%2C10010"}, {u"99%以上", u"9900%2C"}, {u"98%以上", u"9800%2C"},
    {u"97%以上", u"9700%2C"},    {u"96%以上", u"9600%2C"}, {u"不限", u""},
};

constexpr std::u16string_view kAllRegions = u"所有地区";

std::u16string LookUp(std::span<const FilterRow> table, std::u16string_view text) {
  for (const auto& row : table) {
    if (row.text == text)
      return std::u16string(row.value);
  }
  return {};
}

}  // namespace

std::u16string ShopTypeFragment(std::u16string_view shopType) {
  return LookUp(kShopTypes, shopType);
}

std::u16string GoodRateValue(std::u16string_view ratingThreshold) {
  return LookUp(kGoodRates, ratingThreshold);
}

std::u16string LocValue(std::u16string_view region) {
  return region == kAllRegions ? std::u16string() : std::u16string(region);
}

std::optional<std::u16string> CheckFilters(std::u16string_view shopType, std::u16string_view region,
                                           std::u16string_view ratingThreshold) {
  if (shopType.empty())
    return u"请选择店铺类型";
  if (region.empty())
    return u"请选择地区";
  if (ratingThreshold.empty())
    return u"请选择好评率";
  return std::nullopt;
}

}  // namespace velkor
