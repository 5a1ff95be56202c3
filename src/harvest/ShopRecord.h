#pragma once

#include <string>

namespace velkor {

// One shop: the eight texts of a list row, in column order.
struct ShopRecord {
  std::u16string RowNumber;
  std::u16string ShopTitle;
  std::u16string WangwangId;
  std::u16string Address;
  std::u16string Sales;
  std::u16string Contact;
  std::u16string MainBusiness;
  std::u16string ShopUrl;

  friend bool operator==(const ShopRecord&, const ShopRecord&) = default;
};

}  // namespace velkor
