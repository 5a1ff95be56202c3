#include "net/RetryAfter.h"

#include <algorithm>

#include "net/CookieDate.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {

// Ten digits hold any wait worth reading, far beyond the longest one taken;
// a longer number stands for the longest.
constexpr std::size_t kMostDelayDigits = 10;
constexpr std::chrono::seconds kLongestDelay{9'999'999'999};

std::u16string_view Trimmed(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::chrono::seconds> RetryAfter(const HttpHeaders& headers,
                                               std::chrono::sys_seconds now) {
  const std::optional<std::u16string_view> value = FindHeader(headers, u"Retry-After");
  if (!value)
    return std::nullopt;
  const std::u16string_view text = Trimmed(*value);
  if (!text.empty() && std::ranges::all_of(text, IsAsciiDigit<char16_t>)) {
    if (text.size() > kMostDelayDigits)
      return kLongestDelay;
    return std::chrono::seconds(*ParseDecimal(text, kMostDelayDigits));
  }
  const std::optional<std::chrono::sys_seconds> moment = ParseCookieDate(text);
  if (!moment)
    return std::nullopt;
  if (const std::optional<std::u16string_view> date = FindHeader(headers, u"Date")) {
    if (const std::optional<std::chrono::sys_seconds> sent = ParseCookieDate(*date))
      now = *sent;
  }
  return std::max(*moment - now, std::chrono::seconds(0));
}

}  // namespace velkor
