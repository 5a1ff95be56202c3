#pragma once

#include <string>

#include "harvest/ContactPriority.h"

namespace velkor {

// One harvest: what it searches and which rows it keeps. The window reads it
// from its controls when Start is pressed, velkor-harvest from its command
// line or its journal; a journal keeps it and compares a later run's with it.
// The defaults are those of a journal's Settings table that lacks a value.
struct SearchSettings {
  std::u16string KeywordListText;  // keywords as SplitKeywordList reads them
  std::u16string ShopType;
  std::u16string Region;
  std::u16string RatingThreshold;
  int PageCount = 0;  // results pages per keyword
  // Whose value makes a shop a row. The window's run reads it anew from the
  // radio buttons for each shop (LiveSettings).
  velkor::ContactPriority ContactPriority = ContactPriority::PhoneFirst;
  std::u16string SearchEndpoint;  // scheme and host, no trailing "/"
  bool Unique = false;            // one row per shop (--unique)
};

}  // namespace velkor
