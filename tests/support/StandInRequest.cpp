/*
 * Parses the raw text of HTTP requests for tests, and takes a search query only when it is spelled
 * as the program's own encoders spell it. ParseSearchQuery cuts the query at fixed markers, then
 * checks the pieces by encoding them again or by looking them up among known choices. An
 * equivalent query in another spelling is therefore refused. The functions share no state, and the
 * string_view results point into the caller's text, which must outlive them.
 */
#include "support/StandInRequest.h"

#include <algorithm>
#include <array>

#include "harvest/SearchFilters.h"
#include "harvest/UrlEncodeKeyword.h"
#include "platform/Utf.h"

namespace velkor::test {
namespace {

// Lower-case digits give -1, so "%2c" is refused although "%2C" decodes.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// "+" and upper-case percent escapes of UTF-8 bytes, as the program encodes.
std::optional<std::u16string> DecodeQueryValue(std::string_view value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '+') {
      bytes += ' ';
    } else if (value[i] != '%') {
      bytes += value[i];
    } else if (i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
      // "%2C" gives 2 * 16 + 12 = 44, a comma. An escape cut short at the end of the value has
      // failed the length check above.
      bytes += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return FromUtf8(bytes);
}

// A value that the program's own encoding gives back unchanged.
bool EncodedAsTheProgramDoes(std::string_view value) {
  const std::optional<std::u16string> decoded = DecodeQueryValue(value);
  return decoded && ToUtf8(UrlEncodeKeyword(*decoded)) == value;
}

template <std::size_t N>
bool OneOf(const std::string& value, const std::array<const char16_t*, N>& choices,
           std::u16string (*lookUp)(std::u16string_view)) {
  for (const char16_t* choice : choices) {
    if (ToUtf8(lookUp(choice)) == value) {
      return true;
    }
  }
  return false;
}

// Cuts text up to the next occurrence of marker off the front of rest, and the
// marker with it.
std::optional<std::string_view> TakeUntil(std::string_view& rest, std::string_view marker) {
  // On a miss, rest stays as it was, so a caller may go on cutting and test the results together
  // afterwards.
  const std::size_t at = rest.find(marker);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view taken = rest.substr(0, at);
  rest.remove_prefix(at + marker.size());
  return taken;
}

}  // namespace

std::optional<std::string_view> GetTarget(std::string_view head) {
  const std::string_view requestLine = head.substr(0, head.find("\r\n"));
  constexpr std::string_view kGet = "GET ";
  // The last space ends the target: "GET /a HTTP/1.1" gives "/a". With "GET /a" the last space is
  // the one at index 3, below kGet.size(), so there is no target.
  const std::size_t targetEnd = requestLine.rfind(' ');
  if (!requestLine.starts_with(kGet) || targetEnd < kGet.size()) {
    return std::nullopt;
  }
  return requestLine.substr(kGet.size(), targetEnd - kGet.size());
}

std::optional<SearchRequest> ParseSearchQuery(std::string_view query) {
  static constexpr std::array<const char16_t*, 8> kShopTypes{
      u"淘宝店", u"金冠店", u"皇冠店", u"钻级店", u"心级店", u"天猫(商城)", u"全球购", u"不限"};
  static constexpr std::array<const char16_t*, 6> kRatings{u"100%",    u"99%以上", u"98%以上",
                                                           u"97%以上", u"96%以上", u"不限"};
  constexpr std::string_view kStart = "initiative_id=staobaoz_20150624&q=";
  if (!query.starts_with(kStart)) {
    return std::nullopt;
  }
  std::string_view rest = query.substr(kStart.size());
  const auto keyword = TakeUntil(rest, "&app=shopsearch&fs=1&");
  const auto fragment = TakeUntil(rest, "&loc=");
  const auto loc = TakeUntil(rest, "&goodrate=");
  const auto goodRate = TakeUntil(rest, "&s=");
  // At most nine digits keep std::stoi within int. A leading zero is refused, but "0" alone is the
  // first page.
  if (!keyword || !fragment || !loc || !goodRate || rest.empty() || rest.size() > 9 ||
      (rest.size() > 1 && rest.front() == '0') ||
      !std::ranges::all_of(rest, [](char c) { return c >= '0' && c <= '9'; }) ||
      !EncodedAsTheProgramDoes(*keyword) || !EncodedAsTheProgramDoes(*loc) ||
      !OneOf(std::string(*fragment), kShopTypes, &ShopTypeFragment) ||
      !OneOf(std::string(*goodRate), kRatings, &GoodRateValue)) {
    return std::nullopt;
  }
  const int offset = std::stoi(std::string(rest));
  // A page holds 20 shops, so offset 40 is page index 2 and offset 10 is no page at all.
  if (offset % 20 != 0) {
    return std::nullopt;
  }
  return SearchRequest{*DecodeQueryValue(*keyword), offset / 20};
}

std::string_view HeaderValue(std::string_view head, std::string_view name) {
  // The leading line break makes the name match only at the start of a line. The comparison is
  // case-sensitive.
  const std::string key = "\r\n" + std::string(name) + ": ";
  const std::size_t at = head.find(key);
  if (at == std::string_view::npos) {
    return {};
  }
  const std::size_t start = at + key.size();
  return head.substr(start, head.find("\r\n", start) - start);
}

bool HasCookie(std::string_view cookies, std::string_view cookie) {
  std::string_view header = cookies;
  while (!header.empty()) {
    const std::size_t end = header.find("; ");
    if (header.substr(0, end) == cookie) {
      return true;
    }
    // Without the npos case, end + 2 would wrap round to 1 and the loop would walk through the
    // last cookie letter by letter.
    header.remove_prefix(end == std::string_view::npos ? header.size() : end + 2);
  }
  return false;
}

}  // namespace velkor::test
