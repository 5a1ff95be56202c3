#pragma once

#include "journal/HarvestSettings.h"

namespace velkor::test {

// A harvest of two keywords of two pages, as the journal tests keep it.
inline SearchSettings JournalSettings(bool unique = false) {
  return {.KeywordListText = u"a|b",
          .ShopType = u"不限",
          .Region = u"所有地区",
          .RatingThreshold = u"不限",
          .PageCount = 2,
          .ContactPriority = ContactPriority::WangwangFirst,
          .SearchEndpoint = u"http://127.0.0.1:8080",
          .Unique = unique};
}

}  // namespace velkor::test
