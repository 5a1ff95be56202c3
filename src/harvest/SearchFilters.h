#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velkor {

// One entry of a filter list: the text offered for picking and what the
// search query carries for it.
struct FilterEntry {
  std::u16string_view Text;
  std::u16string_view QueryValue;
};

// A filter list as both programs offer it: the entries in order, the text
// shown before anything is picked, and the message that refuses a start
// without a text.
struct FilterList {
  std::span<const FilterEntry> Entries;
  std::u16string_view StartText;
  std::u16string_view Refusal;
};

const FilterList& ShopTypeList();
const FilterList& RegionList();
const FilterList& RatingList();

// Whether the text is one of the list's entries, compared exactly.
bool IsListed(const FilterList& list, std::u16string_view text);

// The filter texts of the window as query values. Each compares the whole
// text exactly; a shop type or rating no entry holds gives an empty value.
std::u16string ShopTypeFragment(std::u16string_view shopType);
std::u16string GoodRateValue(std::u16string_view ratingThreshold);
// The region name itself, unencoded, also when typed; empty for all regions.
std::u16string LocValue(std::u16string_view region);

// The message that refuses a start when a filter text is empty.
std::optional<std::u16string> CheckFilters(std::u16string_view shopType, std::u16string_view region,
                                           std::u16string_view ratingThreshold);

}  // namespace velkor
