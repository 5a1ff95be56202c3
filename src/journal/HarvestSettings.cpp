#include "journal/HarvestSettings.h"

#include <string>

#include "harvest/KeywordList.h"
#include "harvest/PageCount.h"
#include "platform/AsciiText.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

// These words serve both the message and the stored value, and TakeNamedValue looks for
// "wangwang"; changing one here changes what journals hold.
std::string PriorityName(ContactPriority priority) {
  return priority == ContactPriority::WangwangFirst ? "wangwang" : "phone";
}

// Built by appending, which GCC 12 at -O3 does not take for an overlapping copy.
std::string Quoted(const std::u16string& text) {
  std::string quoted = "'";
  quoted += ToUtf8(text);
  quoted += '\'';
  return quoted;
}

std::string Differs(const std::string& setting, const std::string& journal,
                    const std::string& asked) {
  return "its " + setting + " is " + journal + ", not " + asked;
}

}  // namespace

std::optional<std::string> FirstDifference(const SearchSettings& journal,
                                           const SearchSettings& asked,
                                           const std::set<HarvestSetting>& compared) {
  for (const HarvestSetting setting : compared) {
    switch (setting) {
      case HarvestSetting::KeywordList:
        if (SplitKeywordList(journal.KeywordListText) != SplitKeywordList(asked.KeywordListText))
          return Differs("keyword list", Quoted(journal.KeywordListText),
                         Quoted(asked.KeywordListText));
        break;
      case HarvestSetting::PageCount:
        if (journal.PageCount != asked.PageCount)
          return Differs("--pages", std::to_string(journal.PageCount),
                         std::to_string(asked.PageCount));
        break;
      case HarvestSetting::ShopType:
        if (journal.ShopType != asked.ShopType)
          return Differs("--shop-type", Quoted(journal.ShopType), Quoted(asked.ShopType));
        break;
      case HarvestSetting::Region:
        if (journal.Region != asked.Region)
          return Differs("--region", Quoted(journal.Region), Quoted(asked.Region));
        break;
      case HarvestSetting::RatingThreshold:
        if (journal.RatingThreshold != asked.RatingThreshold)
          return Differs("--rating", Quoted(journal.RatingThreshold),
                         Quoted(asked.RatingThreshold));
        break;
      case HarvestSetting::ContactPriority:
        if (journal.ContactPriority != asked.ContactPriority)
          return Differs("--priority", PriorityName(journal.ContactPriority),
                         PriorityName(asked.ContactPriority));
        break;
      case HarvestSetting::SearchEndpoint:
        if (journal.SearchEndpoint != asked.SearchEndpoint)
          return Differs("--search-endpoint", Quoted(journal.SearchEndpoint),
                         Quoted(asked.SearchEndpoint));
        break;
      case HarvestSetting::Unique:
        if (journal.Unique != asked.Unique)
          return journal.Unique ? "it keeps one row per shop (--unique)"
                                : "it keeps every row, without --unique";
        break;
    }
  }
  return std::nullopt;
}

const std::set<HarvestSetting>& EverySetting() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. A setting left out of this list would not be compared when a worker joins a journal.
  static const std::set<HarvestSetting> every = {
      HarvestSetting::KeywordList,     HarvestSetting::PageCount,
      HarvestSetting::ShopType,        HarvestSetting::Region,
      HarvestSetting::RatingThreshold, HarvestSetting::ContactPriority,
      HarvestSetting::SearchEndpoint,  HarvestSetting::Unique};
  return every;
}

std::vector<std::pair<std::u16string, std::u16string>> NamedValues(const SearchSettings& settings) {
  return {{u"KeywordListText", settings.KeywordListText},
          {u"PageCount", DecimalText(settings.PageCount)},
          {u"ShopType", settings.ShopType},
          {u"Region", settings.Region},
          {u"RatingThreshold", settings.RatingThreshold},
          {u"ContactPriority", FromUtf8(PriorityName(settings.ContactPriority))},
          {u"SearchEndpoint", settings.SearchEndpoint},
          {u"Unique", settings.Unique ? u"1" : u"0"}};
}

void TakeNamedValue(SearchSettings& settings, std::u16string_view name, std::u16string_view value) {
  if (name == u"KeywordListText")
    settings.KeywordListText = value;
  else if (name == u"PageCount")
    settings.PageCount = ReadPageCount(value).value_or(0);
  else if (name == u"ShopType")
    settings.ShopType = value;
  else if (name == u"Region")
    settings.Region = value;
  else if (name == u"RatingThreshold")
    settings.RatingThreshold = value;
  else if (name == u"ContactPriority")
    settings.ContactPriority =
        value == u"wangwang" ? ContactPriority::WangwangFirst : ContactPriority::PhoneFirst;
  else if (name == u"SearchEndpoint")
    settings.SearchEndpoint = value;
  else if (name == u"Unique")
    settings.Unique = value == u"1";
}

}  // namespace velkor
