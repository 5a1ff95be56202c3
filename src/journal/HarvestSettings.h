#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harvest/SearchSettings.h"

namespace velkor {

// What makes two runs the same harvest: its SearchSettings, each by the
// command-line option that sets it (the keyword list is "keyword list").
// Output options are not among them: a harvest may be written again in
// another form.
enum class HarvestSetting {
  KeywordList,
  PageCount,
  ShopType,
  Region,
  RatingThreshold,
  ContactPriority,
  SearchEndpoint,
  Unique
};

// The first of the settings named that differs, in the order above, said as
// "its --pages is 3, not 2" (the journal's value first); none when they agree.
// Keyword lists agree when they split into the same keywords.
std::optional<std::string> FirstDifference(const SearchSettings& journal,
                                           const SearchSettings& asked,
                                           const std::set<HarvestSetting>& compared);

// All of them.
const std::set<HarvestSetting>& EverySetting();

// The settings as a journal's Settings table keeps them, one (Name, Value) pair
// a setting: ContactPriority is "phone" or "wangwang", Unique "0" or "1".
std::vector<std::pair<std::u16string, std::u16string>> NamedValues(const SearchSettings& settings);
// Takes one such pair into settings; a name it does not know is left alone.
void TakeNamedValue(SearchSettings& settings, std::u16string_view name, std::u16string_view value);

}  // namespace velkor
