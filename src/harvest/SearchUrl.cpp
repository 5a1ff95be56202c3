#include "harvest/SearchUrl.h"

#include <cstdint>
#include <string>

#include "harvest/UrlEncodeKeyword.h"
#include "platform/AsciiText.h"

namespace velkor {

std::u16string BuildSearchUrl(std::u16string_view keyword, std::u16string_view shopTypeFragment,
                              std::u16string_view locValue, std::u16string_view goodRateValue,
                              int pageIndex, std::u16string_view searchEndpoint,
                              const AnsiCodePage& codePage) {
  std::u16string url(searchEndpoint);
  url += u"/search?initiative_id=staobaoz_20150624&q=";
  url += UrlEncodeKeyword(keyword, codePage);
  url += u"&app=shopsearch&fs=1&";
  url += shopTypeFragment;
  url += u"&loc=";
  url += UrlEncodeKeyword(locValue, codePage);
  url += u"&goodrate=";
  url += goodRateValue;
  url += u"&s=";
  url += DecimalText(std::int64_t{kShopsPerPage} * pageIndex);
  return url;
}

}  // namespace velkor
