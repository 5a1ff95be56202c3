#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harvest/MarketSettings.h"
#include "harvest/MarkupExtraction.h"
#include "harvest/ShopRecord.h"

namespace velkor {

// The shop entries of a results page, in page order, as views into the page.
// A page without the shop list block gives none.
std::vector<std::u16string_view> CutShopEntries(std::u16string_view page);
template <TemporaryText Text>
std::vector<std::u16string_view> CutShopEntries(Text&& page) = delete;

// ShopTitle ("keyword:title"), WangwangId, Sales, MainBusiness, ShopUrl and
// Address of one entry; the other fields stay empty. marketDomain ends the
// seller link that carries the Wangwang ID.
ShopRecord ParseShopEntry(std::u16string_view entry, std::u16string_view keyword,
                          std::u16string_view marketDomain = CompiledMarketSettings().MarketDomain);

// The first item of a shop page's contact block, or empty.
std::u16string ParseContact(std::u16string_view shopPage);

}  // namespace velkor
