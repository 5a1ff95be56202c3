#pragma once

#include <string>
#include <vector>

namespace velkor::test {

// One shop as a results page lists it. An empty shopUrl leaves out the list-image
// link, so the entry has no shop address.
struct ListedShop {
  std::u16string title;
  std::u16string shopUrl;
  std::u16string wangwangId;
  std::u16string sales = u"10";
  std::u16string mainBusiness = u"女装";
  std::u16string address = u"浙江 杭州";
};

// The markup of one shop entry up to and including its "找相似店铺" link, with
// the seller link ending in marketDomain.
std::u16string ShopEntryMarkup(const ListedShop& shop, const std::u16string& marketDomain);

// A results page whose list block holds the entries. The list's closing markup
// after the last "找相似店铺" link makes one more entry without shop fields.
std::u16string ResultsPageMarkup(const std::vector<ListedShop>& shops,
                                 const std::u16string& marketDomain);

// A shop page whose contact block lists contact first; no block when contact is empty.
std::u16string ShopPageMarkup(const std::u16string& contact);

}  // namespace velkor::test
