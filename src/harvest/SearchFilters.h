#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// The filter texts of the window as query values. Each compares the whole
// text exactly; a text no row holds gives an empty value.
std::u16string ShopTypeFragment(std::u16string_view shopType);
std::u16string GoodRateValue(std::u16string_view ratingThreshold);
// The region name itself, unencoded; empty for all regions.
std::u16string LocValue(std::u16string_view region);

// The message that refuses a start when a filter text is empty.
std::optional<std::u16string> CheckFilters(std::u16string_view shopType, std::u16string_view region,
                                           std::u16string_view ratingThreshold);

}  // namespace velkor
