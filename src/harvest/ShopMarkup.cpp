#include "harvest/ShopMarkup.h"

namespace velkor {

namespace {

constexpr std::u16string_view kShopListStart =
    u"<div id=\"J_ShopList\" bx-name=\"shoplist\" bx-path=\"components/shoplist/\">";
constexpr std::u16string_view kShopListEnd =
    u"<div class=\"tb-supplement tb-supplement-suggset\" bx-name=\"supplement-suggest\" "
    u"bx-path=\"components/bsrp/_supplement-suggest_/\">";
// Every shop entry carries one link with this caption.
constexpr std::u16string_view kEntrySeparator = u"找相似店铺";

constexpr std::u16string_view kQuote = u"\"";
constexpr std::u16string_view kClosingSpan = u"</span>";

std::u16string WangwangStart(std::u16string_view marketDomain) {
  std::u16string marker(marketDomain);
  marker += u"\">";
  return marker;
}

}  // namespace

std::vector<std::u16string_view> CutShopEntries(std::u16string_view page) {
  return SplitOnMarker(ExtractBetween(page, kShopListStart, kShopListEnd), kEntrySeparator);
}

ShopRecord ParseShopEntry(std::u16string_view entry, std::u16string_view keyword,
                          std::u16string_view marketDomain) {
  // The title and the web address are read from the list-image link's tag alone.
  const auto anchor = ExtractBetween(entry, u"class=\"list-img\"", u"\"_blank\"");
  const auto title = ExtractBetween(anchor, u"title=\"", kQuote);
  // The seller text ends at the J_WangWang span's closing tag, so the ID ends
  // where that span opens.
  const auto seller = ExtractBetween(entry, u"<span>卖家:</span>", kClosingSpan);
  const auto business = ExtractBetween(entry, u"<label>主营:</label>", u"</p>");

  ShopRecord record;
  record.WangwangId =
      ExtractBetween(seller, WangwangStart(marketDomain), u"<span class=\"J_WangWang\"");
  record.Sales = ExtractBetween(entry, u"<span class=\"info-sale\">销量<em>", u"</em>");
  record.MainBusiness = ExtractBetween(business, u"target=\"_blank\">", u"</a>");
  record.ShopTitle.reserve(keyword.size() + 1 + title.size());
  record.ShopTitle.append(keyword).append(u":").append(title);
  record.ShopUrl = ExtractBetween(anchor, u"href=\"//", kQuote);
  record.Address = ExtractBetween(entry, u"<span class=\"shop-address\">", kClosingSpan);
  return record;
}

std::u16string ParseContact(std::u16string_view shopPage) {
  const auto block = ExtractBetween(shopPage, u"<h4>联系方式</h4>", u"</ul>");
  return std::u16string(ExtractBetween(block, u"<li>", u"</li>"));
}

}  // namespace velkor
