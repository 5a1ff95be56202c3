#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velkor::test {

// Pages as the marketplace serves them: a results page of the shop search with
// its shop list inside the page's scripts, styles and navigation, and a shop's
// own page with its contact block. The same options give the same pages.

// One shop of a generated results page, with the values that its markup
// carries (without the blanks the markup puts around them).
struct GeneratedShop {
  std::uint32_t Id = 0;
  std::u16string Title;  // the list image's title; the row shows "keyword:Title"
  std::u16string WangwangId;
  std::u16string Sales;
  std::u16string MainBusiness;
  std::u16string ShopUrl;  // without the leading "//"
  std::u16string Address;
  std::u16string Contact;  // first contact item of the shop's page; empty when it has none
};

enum class ContactChoice { EveryShop, NoShop, EveryOtherShop };

struct MarketPageOptions {
  int ShopCount = 20;
  std::u16string Keyword = u"女装";  // shown in the page's title and search box
  std::u16string MarketDomain = u"taobao.com";
  ContactChoice Contacts = ContactChoice::EveryShop;
  std::uint32_t Seed = 1;
  // The shop's web address without scheme; "shop<id>.<MarketDomain>" when unset.
  std::function<std::u16string(std::uint32_t shopId)> ShopUrl;
  std::u16string Charset = u"utf-8";  // declared in the pages' meta tag
};

struct GeneratedResultsPage {
  std::u16string Text;
  std::vector<GeneratedShop> Shops;  // in page order
};

// About 14 KB of UTF-8 markup per shop and 20 KB around the list: 20 shops make
// about 300 KB, 200 shops about 3 MB.
GeneratedResultsPage GenerateResultsPage(const MarketPageOptions& options);

// A results page that lists these shops (the options' ShopCount, Contacts and
// ShopUrl do not apply). A shop without ShopUrl has no list image, so its
// entry gives neither title nor shop address.
std::u16string ResultsPageOf(const std::vector<GeneratedShop>& shops,
                             const MarketPageOptions& options);

// The shop's own page. A shop without a contact has either no contact block or
// one whose first item is empty, chosen by its number.
std::u16string GenerateShopPage(const GeneratedShop& shop,
                                const std::u16string& charset = u"utf-8");

}  // namespace velkor::test
