#pragma once

#include <string>

#include "harvest/ContactPriority.h"

namespace velkor {

// What the window's controls hold when Start is pressed.
struct SearchSettings {
  std::u16string KeywordListText;
  std::u16string ShopType;
  std::u16string Region;
  std::u16string RatingThreshold;
  int PageCount;
  velkor::ContactPriority ContactPriority;
};

}  // namespace velkor
