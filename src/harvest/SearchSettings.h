#pragma once

#include <string>

#include "ContactPriority.h"

namespace velkor {

// What the window's controls hold when Start is pressed; the defaults are
// what they hold when the window opens.
struct SearchSettings {
  std::u16string KeywordListText;
  std::u16string ShopType = u"不限";
  std::u16string Region = u"所有地区";
  std::u16string RatingThreshold = u"不限";
  int PageCount = 3;
  velkor::ContactPriority ContactPriority = velkor::ContactPriority::PhoneFirst;
};

}  // namespace velkor
