/*
 * Builds HTML pages for tests from ListedShop values: ResultsPageMarkup wraps one ShopEntryMarkup
 * entry per shop in a results page, and ShopPageMarkup makes a single shop's page. Values are
 * inserted unchanged, so callers supply them already in HTML form.
 */
#include "ListedShopMarkup.h"

namespace velkor::test {

std::u16string ShopEntryMarkup(const ListedShop& shop, const std::u16string& marketDomain) {
  std::u16string entry = u"<li class=\"list-item\">\n";
  // Without a URL the whole link is left out, and the title with it, since it appears nowhere else
  // in the entry.
  if (!shop.shopUrl.empty()) {
    entry += u"<a class=\"list-img\" title=\"" + shop.title + u"\" href=\"//" + shop.shopUrl +
             u"\" target=\"_blank\"><img src=\"//img.example/1.jpg\"></a>\n";
  }
  entry += u"<p><span>卖家:</span><a href=\"//store." + marketDomain + u"\">" + shop.wangwangId +
           u"<span class=\"J_WangWang\" data-nick=\"x\"></span></p>\n";
  entry += u"<span class=\"info-sale\">销量<em>" + shop.sales + u"</em></span>\n";
  entry += u"<p><label>主营:</label><a href=\"#\" target=\"_blank\">" + shop.mainBusiness +
           u"</a></p>\n";
  entry += u"<span class=\"shop-address\">" + shop.address + u"</span>\n";
  entry += u"<a href=\"#similar\">找相似店铺</a>\n</li>\n";
  return entry;
}

std::u16string ResultsPageMarkup(const std::vector<ListedShop>& shops,
                                 const std::u16string& marketDomain) {
  std::u16string page =
      u"<html><head><meta charset=\"gbk\"></head><body>\n"
      u"<div id=\"J_ShopList\" bx-name=\"shoplist\" bx-path=\"components/shoplist/\">\n<ul>\n";
  // Entries keep the order of the vector, duplicates included; an empty vector leaves an empty
  // list with the pager and the closing block still in place.
  for (const ListedShop& shop : shops) {
    page += ShopEntryMarkup(shop, marketDomain);
  }
  page += u"</ul><div class=\"pager\">1 2 3</div>\n";
  page +=
      u"<div class=\"tb-supplement tb-supplement-suggset\" bx-name=\"supplement-suggest\" "
      u"bx-path=\"components/bsrp/_supplement-suggest_/\">\n</div></body></html>\n";
  return page;
}

std::u16string ShopPageMarkup(const std::u16string& contact) {
  std::u16string page = u"<html><body><div class=\"shop-info\">\n";
  // An empty contact drops the heading and the list together, leaving an empty shop-info block.
  if (!contact.empty()) {
    page += u"<h4>联系方式</h4>\n<ul>\n<li>" + contact + u"</li>\n<li>旺旺</li>\n</ul>\n";
  }
  return page + u"</div></body></html>\n";
}

}  // namespace velkor::test
