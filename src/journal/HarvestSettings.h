#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harvest/ContactPriority.h"

namespace velkor {

// What makes two runs the same harvest. Output options are not among them:
// a harvest may be written again in another form.
struct HarvestSettings {
  std::u16string KeywordListText;
  int PageCount = 0;
  std::u16string ShopType;
  std::u16string Region;
  std::u16string RatingThreshold;
  velkor::ContactPriority ContactPriority = ContactPriority::PhoneFirst;
  std::u16string SearchEndpoint;
  bool Unique = false;
};

// The settings by the command-line option that sets each; the keyword list is
// "keyword list".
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
std::optional<std::string> FirstDifference(const HarvestSettings& journal,
                                           const HarvestSettings& asked,
                                           const std::set<HarvestSetting>& compared);

// All of them.
const std::set<HarvestSetting>& EverySetting();

// The settings as a journal's Settings table keeps them, one (Name, Value) pair
// a setting: ContactPriority is "phone" or "wangwang", Unique "0" or "1".
std::vector<std::pair<std::u16string, std::u16string>> NamedValues(const HarvestSettings& settings);
// Takes one such pair into settings; a name it does not know is left alone.
void TakeNamedValue(HarvestSettings& settings, std::u16string_view name, std::u16string_view value);

}  // namespace velkor
