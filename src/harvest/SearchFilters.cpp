/*
 * Holds the fixed choices for shop type, region and rating and turns a chosen text into its part
 * of the search query. The lookups share Find, which compares whole texts. Shop types and ratings
 * fall back to an empty value when unlisted, whereas a region falls back to the text itself.
 */
#include "harvest/SearchFilters.h"

namespace velkor {

namespace {

// Each value is a piece of query string that may hold several parameters joined by "&".
// BuildSearchUrl inserts it unchanged, so commas are already written as %2C here.
constexpr FilterEntry kShopTypes[] = {
    {u"淘宝店", u"isb=0"},
    {u"金冠店", u"isb=0&ratesum=16%2C"},
    {u"皇冠店", u"isb=0&ratesum=11%2C15"},
    {u"钻级店", u"isb=0&ratesum=6%2C10"},
    {u"心级店", u"isb=0&ratesum=1%2C5"},
    {u"天猫(商城)", u"isb=1"},
    {u"全球购", u"isb=0&shop_type=2"},
    {u"不限", u""},
};

// The search names a region by its own name.
constexpr FilterEntry Region(std::u16string_view name) {
  return {name, name};
}

// Region names stay unencoded because BuildSearchUrl encodes the loc value itself; encoding them
// here would do it twice.
constexpr FilterEntry kRegions[] = {
    {u"所有地区", u""}, Region(u"江浙沪"), Region(u"珠三角"), Region(u"港澳台"), Region(u"海外"),
    Region(u"北京"),    Region(u"广州"),   Region(u"上海"),   Region(u"深圳"),   Region(u"京津"),
    Region(u"杭州"),    Region(u"温州"),   Region(u"宁波"),   Region(u"南京"),   Region(u"苏州"),
    Region(u"济南"),    Region(u"青岛"),   Region(u"大连"),   Region(u"无锡"),   Region(u"合肥"),
    Region(u"天津"),    Region(u"长沙"),   Region(u"武汉"),   Region(u"郑州"),   Region(u"石家庄"),
    Region(u"成都"),    Region(u"重庆"),   Region(u"西安"),   Region(u"昆明"),   Region(u"南宁"),
    Region(u"福州"),    Region(u"厦门"),   Region(u"南昌"),   Region(u"东莞"),   Region(u"沈阳"),
    Region(u"长春"),    Region(u"哈尔滨"), Region(u"河北"),   Region(u"河南"),   Region(u"湖北"),
    Region(u"湖南"),    Region(u"福建"),   Region(u"江苏"),   Region(u"江西"),   Region(u"广东"),
    Region(u"广西"),    Region(u"海南"),   Region(u"浙江"),   Region(u"安徽"),   Region(u"吉林"),
    Region(u"辽宁"),    Region(u"黑龙江"), Region(u"山东"),   Region(u"山西"),   Region(u"陕西"),
    Region(u"新疆"),    Region(u"内蒙古"), Region(u"云南"),   Region(u"贵州"),   Region(u"四川"),
    Region(u"甘肃"),    Region(u"宁夏"),   Region(u"青海"),   Region(u"西藏"),   Region(u"香港"),
    Region(u"澳门"),    Region(u"台湾"),
};

// These values go into the URL unchanged as well, so they too carry %2C.
constexpr FilterEntry kGoodRates[] = {
    {u"100%", u"10000%2C10010"}, {u"99%以上", u"9900%2C"}, {u"98%以上", u"9800%2C"},
    {u"97%以上", u"9700%2C"},    {u"96%以上", u"9600%2C"}, {u"不限", u""},
};

// Returns a pointer rather than the value, so a caller can tell an unlisted text (null) from a
// listed one whose value is empty. The entries are static, so the pointer stays valid.
const FilterEntry* Find(const FilterList& list, std::u16string_view text) {
  for (const FilterEntry& entry : list.Entries) {
    if (entry.Text == text)
      return &entry;
  }
  return nullptr;
}

// An unlisted text and a listed "不限" both come out empty here; callers that must tell them apart
// need IsListed.
std::u16string ValueOrEmpty(const FilterList& list, std::u16string_view text) {
  const FilterEntry* entry = Find(list, text);
  return entry ? std::u16string(entry->QueryValue) : std::u16string();
}

}  // namespace

const FilterList& ShopTypeList() {
  static const FilterList list{kShopTypes, u"不限", u"请选择店铺类型"};
  return list;
}

const FilterList& RegionList() {
  static const FilterList list{kRegions, u"所有地区", u"请选择地区"};
  return list;
}

const FilterList& RatingList() {
  static const FilterList list{kGoodRates, u"不限", u"请选择好评率"};
  return list;
}

bool IsListed(const FilterList& list, std::u16string_view text) {
  return Find(list, text) != nullptr;
}

std::u16string ShopTypeFragment(std::u16string_view shopType) {
  return ValueOrEmpty(ShopTypeList(), shopType);
}

std::u16string GoodRateValue(std::u16string_view ratingThreshold) {
  return ValueOrEmpty(RatingList(), ratingThreshold);
}

std::u16string LocValue(std::u16string_view region) {
  const FilterEntry* entry = Find(RegionList(), region);
  // "所有地区" is listed with an empty value and gives an empty text, while an unlisted name passes
  // through as typed.
  return std::u16string(entry ? entry->QueryValue : region);
}

// Only empty texts are refused, and the first empty one in the order shop type, region, rating
// decides the message. A text that is not in its list passes.
std::optional<std::u16string> CheckFilters(std::u16string_view shopType, std::u16string_view region,
                                           std::u16string_view ratingThreshold) {
  if (shopType.empty())
    return std::u16string(ShopTypeList().Refusal);
  if (region.empty())
    return std::u16string(RegionList().Refusal);
  if (ratingThreshold.empty())
    return std::u16string(RatingList().Refusal);
  return std::nullopt;
}

}  // namespace velkor
