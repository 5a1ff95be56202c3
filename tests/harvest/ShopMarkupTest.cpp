/*
 * Checks the path from fetched markup to shop data: CutShopEntries takes the list block out of a
 * results page and cuts it into entries, ParseShopEntry reads an entry's fields, and ParseContact
 * reads a shop page. The parsers look for literal text, so one changed space or colon in a marker
 * is enough to empty a field. The field tests start from one well-formed entry and alter one piece
 * of it per case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/ShopMarkup.h"

namespace velkor {
namespace {

const std::u16string kListStart =
    u"<div id=\"J_ShopList\" bx-name=\"shoplist\" bx-path=\"components/shoplist/\">";
const std::u16string kListEnd =
    u"<div class=\"tb-supplement tb-supplement-suggset\" bx-name=\"supplement-suggest\" "
    u"bx-path=\"components/bsrp/_supplement-suggest_/\">";

// One shop entry as a results page carries it, up to its "find similar" link.
const std::u16string kEntry =
    u"<li class=\"list-item\"><ul class=\"clearfix\"><li class=\"list-info\">\n"
    u"<a trace=\"shop\" class=\"list-img\" title=\" 云裳&amp;花间旗舰店 \" "
    u"href=\"//shop123.taobao.com\" target=\"_blank\"><img alt=\"云裳\"></a>\n"
    u"<p class=\"shop-info\"><span class=\"shop-info-list\"><span>卖家:</span>"
    u"<a href=\"//shop123.taobao.com\">\n  tb_云裳  <span class=\"J_WangWang\" "
    u"data-nick=\"tb_云裳\"></span></a></span>\n"
    u"<span class=\"shop-address\"> 浙江 杭州 </span></p>\n"
    u"<p class=\"main-cat\"><label>主营:</label><a href=\"//s.taobao.com/search?q=女装\" "
    u"target=\"_blank\">\t女装\t</a></p>\n"
    u"<p><span class=\"info-sale\">销量<em> 1234 </em></span></p>\n"
    u"</li><li><a class=\"similar-shop\" target=\"_blank\">";

// Leaves RowNumber and Contact at their empty defaults, as an entry carries neither.
ShopRecord Fields(std::u16string title, std::u16string wangwang, std::u16string sales,
                  std::u16string business, std::u16string url, std::u16string address) {
  ShopRecord record;
  record.ShopTitle = std::move(title);
  record.WangwangId = std::move(wangwang);
  record.Sales = std::move(sales);
  record.MainBusiness = std::move(business);
  record.ShopUrl = std::move(url);
  record.Address = std::move(address);
  return record;
}

// Changes the first occurrence. If from does not occur, find returns npos and replace throws
// std::out_of_range, so a mistyped pattern cannot pass as an unchanged entry.
std::u16string Replaced(std::u16string text, std::u16string_view from, std::u16string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(ParseShopEntry, ReadsTheSixFieldsOfAnEntry) {
  // The title is trimmed and put behind the keyword and a colon, its entity stays undecoded, and
  // the shop address loses its leading slashes.
  EXPECT_EQ(ParseShopEntry(kEntry, u"女装", u"taobao.com"),
            Fields(u"女装:云裳&amp;花间旗舰店", u"tb_云裳", u"1234", u"女装", u"shop123.taobao.com",
                   u"浙江 杭州"));
}

TEST(ParseShopEntry, MissingOrMisplacedMarkersGiveEmptyFields) {
  const ShopRecord full = ParseShopEntry(kEntry, u"kw", u"taobao.com");
  struct Case {
    std::u16string entry;
    ShopRecord expected;
  };
  // Copies the full record and changes the fields a case should lose, so the comparison also shows
  // that the other fields are unaffected.
  auto with = [&](auto change) {
    ShopRecord record = full;
    change(record);
    return record;
  };
  // The tmall case replaces the address where a quote and a closing bracket follow directly. In
  // the image link a target attribute comes after the address, so the first match is the seller
  // link and ShopUrl stays as it was.
  const Case cases[] = {
      {Replaced(kEntry, u"title=\"", u"alt=\""), with([](ShopRecord& r) { r.ShopTitle = u"kw:"; })},
      {Replaced(kEntry, u"class=\"list-img\"", u"class=\"list-logo\""), with([](ShopRecord& r) {
         // Title and address are both looked for behind the class, so both go; the keyword and
         // colon stay even when no title is found.
         r.ShopTitle = u"kw:";
         r.ShopUrl.clear();
       })},
      // The title and the address count only between the class and the target.
      {Replaced(kEntry,
                u"title=\" 云裳&amp;花间旗舰店 \" href=\"//shop123.taobao.com\" target=\"_blank\"",
                u"target=\"_blank\" title=\"云裳\" href=\"//shop123.taobao.com\""),
       with([](ShopRecord& r) {
         r.ShopTitle = u"kw:";
         r.ShopUrl.clear();
       })},
      {Replaced(kEntry, u"shop123.taobao.com\">", u"shop123.tmall.com\">"),
       with([](ShopRecord& r) { r.WangwangId.clear(); })},
      {Replaced(kEntry, u"<span>卖家:</span>", u"<span>卖家：</span>"),
       with([](ShopRecord& r) { r.WangwangId.clear(); })},
      {Replaced(kEntry, u"销量<em>", u"销量 <em>"), with([](ShopRecord& r) { r.Sales.clear(); })},
      {Replaced(kEntry, u"</em>", u""), with([](ShopRecord& r) { r.Sales.clear(); })},
      {Replaced(kEntry, u"\t</a></p>", u"\t</p></a>"),
       with([](ShopRecord& r) { r.MainBusiness.clear(); })},
      {Replaced(kEntry, u"<label>主营:</label>", u"<label>主营</label>"),
       with([](ShopRecord& r) { r.MainBusiness.clear(); })},
      {Replaced(kEntry, u"shop-address", u"shop-addr"),
       with([](ShopRecord& r) { r.Address.clear(); })},
      {u"", Fields(u"kw:", u"", u"", u"", u"", u"")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseShopEntry(c.entry, u"kw", u"taobao.com"), c.expected) << "case " << &c - cases;
  }
}

TEST(ParseShopEntry, TheSellerLinkMustEndInTheMarketDomainHandedIn) {
  // The domain is matched as the text right before the closing quote, so here it ends a path
  // instead of a host name.
  const std::u16string entry =
      Replaced(kEntry, u"//shop123.taobao.com\">", u"//127.0.0.1:8080/example.test\">");
  EXPECT_EQ(ParseShopEntry(entry, u"kw", u"example.test").WangwangId, u"tb_云裳");
  EXPECT_EQ(ParseShopEntry(entry, u"kw", u"taobao.com").WangwangId, u"");
}

TEST(ParseShopEntry, KeywordIsTakenAsItIs) {
  EXPECT_EQ(ParseShopEntry(kEntry, u" a|\"b\" ", u"taobao.com").ShopTitle,
            u" a|\"b\" :云裳&amp;花间旗舰店");
  EXPECT_EQ(ParseShopEntry(kEntry, u"", u"taobao.com").ShopTitle, u":云裳&amp;花间旗舰店");
}

TEST(CutShopEntries, SplitsTheListBlockAtEveryFindSimilarLink) {
  // The markers before the list start and after its end lie outside the block and cut nothing. The
  // markup behind the last marker inside is still returned, which makes three entries for two
  // shops.
  const std::u16string page = u"<html>找相似店铺" + kListStart +
                              u"\n<ul>\nA<a>找相似店铺</a>\nB<a>找相似店铺</a>\n</ul>" + kListEnd +
                              u"C找相似店铺</html>";
  const auto entries = CutShopEntries(page);
  EXPECT_EQ(std::vector<std::u16string>(entries.begin(), entries.end()),
            (std::vector<std::u16string>{u"<ul>\nA<a>", u"</a>\nB<a>", u"</a>\n</ul>"}));
}

TEST(CutShopEntries, APageWithoutTheWholeListBlockHasNoEntries) {
  const std::u16string entries = u"A找相似店铺B找相似店铺";
  // The third page has both block markers in reverse order: the end has to come after the start,
  // so there is no block.
  const std::u16string pages[] = {
      kListStart + entries,
      entries + kListEnd,
      kListEnd + entries + kListStart,
      Replaced(kListStart, u"shoplist\"", u"shoplist \"") + entries + kListEnd,
      kListStart + kListEnd,
      u"",
  };
  for (const auto& page : pages) {
    EXPECT_TRUE(CutShopEntries(page).empty()) << &page - pages;
  }
}

TEST(ParseContact, TakesTheFirstItemOfTheContactBlock) {
  struct Case {
    std::u16string page;
    std::u16string contact;
  };
  // The search stays within the first list after the heading: an item in a later list does not
  // count, and without the list's closing tag the contact is empty even though its item is
  // complete. A blank first item gives an empty contact and does not fall through to the second.
  const Case cases[] = {
      {u"<h4>联系方式</h4><ul><li> 13812345678 </li><li>QQ</li></ul>", u"13812345678"},
      {u"<li>1</li><h4>联系方式</h4><ul>\n<li>\n2\n</li></ul><li>3</li>", u"2"},
      {u"<h4>店铺信息</h4><ul><li>13812345678</li></ul>", u""},
      {u"<h4>联系方式</h4><ul><span>13812345678</span></ul><ul><li>x</li></ul>", u""},
      {u"<h4>联系方式</h4><ul><li> </li><li>13812345678</li></ul>", u""},
      {u"<h4>联系方式</h4><ul><li>13812345678</li>", u""},
      {u"<h4>联系方式</h4><ul><li>&#x31;<b>3</b></li></ul>", u"&#x31;<b>3</b>"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseContact(c.page), c.contact) << "case " << &c - cases;
  }
}

}  // namespace
}  // namespace velkor
