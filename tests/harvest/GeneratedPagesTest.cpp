/*
 * Checks the page generator and the shop parser against each other. A generated page comes with
 * the list of shops it was made from; the test cuts and parses the page's text and compares the
 * result with that list. Further tests make sure that the pages hold the awkward forms that give
 * this comparison its worth, and that equal options give equal pages.
 */
#include <gtest/gtest.h>

#include <string>

#include "harvest/ShopMarkup.h"
#include "support/MarketPages.h"

namespace velkor {
namespace {

using test::ContactChoice;
using test::GeneratedShop;
using test::MarketPageOptions;

// The record a results page alone can give: the title gets the keyword and a colon in front, and
// RowNumber and Contact stay empty, as the contact stands on the shop's own page.
ShopRecord Expected(const GeneratedShop& shop, std::u16string_view keyword) {
  ShopRecord record;
  record.ShopTitle = std::u16string(keyword) + u":" + shop.Title;
  record.WangwangId = shop.WangwangId;
  record.Sales = shop.Sales;
  record.MainBusiness = shop.MainBusiness;
  record.ShopUrl = shop.ShopUrl;
  record.Address = shop.Address;
  return record;
}

MarketPageOptions Options(int shops, std::u16string domain, std::uint32_t seed) {
  MarketPageOptions options;
  options.ShopCount = shops;
  options.MarketDomain = std::move(domain);
  options.Seed = seed;
  return options;
}

TEST(GeneratedPages, EveryShopOfAResultsPageIsReadBack) {
  // A market whose shop URLs lie outside its domain and carry a port and a path. The last letter
  // follows the ID: 27 % 26 is 1, which gives "b".
  MarketPageOptions local = Options(7, u"market.test", 3);
  local.ShopUrl = [](std::uint32_t id) {
    return u"127.0.0.1:8080/shop/" + std::u16string(1, u'a' + id % 26);
  };
  const MarketPageOptions cases[] = {Options(20, u"taobao.com", 1), Options(200, u"taobao.com", 2),
                                     local, Options(0, u"taobao.com", 4)};
  for (const MarketPageOptions& options : cases) {
    const auto page = test::GenerateResultsPage(options);
    const auto entries = CutShopEntries(page.Text);
    // One entry more than there are shops, for the text after the last link. An ASSERT, because
    // the loop below indexes the entries by shop.
    ASSERT_EQ(entries.size(), page.Shops.size() + 1) << options.ShopCount;
    for (std::size_t i = 0; i < page.Shops.size(); ++i) {
      EXPECT_EQ(ParseShopEntry(entries[i], u"女装", options.MarketDomain),
                Expected(page.Shops[i], u"女装"))
          << "shop " << i << " of " << options.ShopCount;
    }
    // What follows the last shop's link holds no shop.
    EXPECT_EQ(ParseShopEntry(entries.back(), u"女装", options.MarketDomain), Expected({}, u"女装"));
  }
}

TEST(GeneratedPages, ValuesNeedTrimmingAndKeepTheirEntitiesAndIdeographicSpaces) {
  const auto page = test::GenerateResultsPage(Options(20, u"taobao.com", 1));
  bool entity = false;
  bool ideographicSpace = false;
  for (const GeneratedShop& shop : page.Shops) {
    entity = entity || shop.Title.find(u"&amp;") != std::u16string::npos;
    ideographicSpace = ideographicSpace || shop.Title.ends_with(u"\u3000");
  }
  EXPECT_TRUE(entity);
  EXPECT_TRUE(ideographicSpace);
  // These two look for blanks just inside the title attribute and the em element, which the parser
  // has to trim.
  EXPECT_NE(page.Text.find(u"title=\" "), std::u16string::npos);
  EXPECT_NE(page.Text.find(u"<em>\r\n "), std::u16string::npos);
}

TEST(GeneratedPages, ShopPagesCarryTheShopsContact) {
  for (const ContactChoice choice :
       {ContactChoice::EveryShop, ContactChoice::NoShop, ContactChoice::EveryOtherShop}) {
    MarketPageOptions options = Options(20, u"taobao.com", 5);
    options.Contacts = choice;
    int withContact = 0;
    int blocksWithoutContact = 0;
    for (const GeneratedShop& shop : test::GenerateResultsPage(options).Shops) {
      const std::u16string page = test::GenerateShopPage(shop);
      EXPECT_EQ(ParseContact(page), shop.Contact);
      withContact += shop.Contact.empty() ? 0 : 1;
      // Counts the pages that show the contact heading though the shop has no contact.
      blocksWithoutContact +=
          shop.Contact.empty() && page.find(u"<h4>联系方式</h4>") != std::u16string::npos ? 1 : 0;
    }
    // Shops without a contact show both ways of having none.
    if (choice == ContactChoice::NoShop) {
      // Strictly between 0 and 20: some of the pages have the heading with nothing usable under
      // it, the others lack the heading.
      EXPECT_GT(blocksWithoutContact, 0);
      EXPECT_LT(blocksWithoutContact, 20);
    }
    EXPECT_EQ(withContact, choice == ContactChoice::EveryShop        ? 20
                           : choice == ContactChoice::EveryOtherShop ? 10
                                                                     : 0);
  }
}

TEST(GeneratedPages, TheSameOptionsGiveTheSamePages) {
  const auto first = test::GenerateResultsPage(Options(5, u"taobao.com", 9));
  EXPECT_EQ(first.Text, test::GenerateResultsPage(Options(5, u"taobao.com", 9)).Text);
  // Another seed must change the page, or the equality above would hold for a generator that
  // ignores its options.
  EXPECT_NE(first.Text, test::GenerateResultsPage(Options(5, u"taobao.com", 10)).Text);
  EXPECT_EQ(test::GenerateShopPage(first.Shops[0]), test::GenerateShopPage(first.Shops[0]));
}

}  // namespace
}  // namespace velkor
