#pragma once

#include "journal/HarvestSettings.h"

namespace velkor::test {

// A harvest of two keywords of two pages, as the journal tests keep it.
inline HarvestSettings JournalSettings(bool unique = false) {
  return {u"a|b",
          2,
          u"不限",
          u"所有地区",
          u"不限",
          ContactPriority::WangwangFirst,
          u"http://127.0.0.1:8080",
          unique};
}

}  // namespace velkor::test
