#pragma once

#include <string>
#include <string_view>

#include "harvest/MarketSettings.h"
#include "platform/AnsiCodePage.h"

namespace velkor {

// The marketplace lists this many shops on a results page; the page's place in
// the query counts shops.
constexpr int kShopsPerPage = 20;

// The results-page URL of one keyword and one page (from 0). The shop-type
// fragment and the goodrate value go in as they are; keyword and loc value
// are encoded with UrlEncodeKeyword in the given code page.
std::u16string BuildSearchUrl(
    std::u16string_view keyword, std::u16string_view shopTypeFragment, std::u16string_view locValue,
    std::u16string_view goodRateValue, int pageIndex,
    std::u16string_view searchEndpoint = CompiledMarketSettings().SearchEndpoint,
    const AnsiCodePage& codePage = AnsiCodePage::System());

}  // namespace velkor
