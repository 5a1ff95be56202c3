#include "net/SetCookie.h"

#include <algorithm>
#include <cstddef>

#include "net/CookieDate.h"
#include "net/CookieRules.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {

// Longer "Max-Age" values saturate here (about 31 700 years, far past the clock's
// last moment in 2262), so reading and adding them cannot overflow.
constexpr std::int64_t kMaxAgeCeiling = 1'000'000'000'000;

bool EndsHeaderLine(char16_t c) {
  return c == u'\r' || c == u'\n' || c == u'\0';
}

// A CR, LF or NUL inside the header would go back out in the "Cookie" header
// of later requests, where it could start a header line of its own; the
// header ends at the first one.
std::u16string_view UpToLineEnd(std::u16string_view header) {
  header = TrimAtOrBelowSpace(header);
  return header.substr(
      0, static_cast<std::size_t>(std::ranges::find_if(header, EndsHeaderLine) - header.begin()));
}

// The text split at its first "=" into its two trimmed sides; without "=" the
// second side is absent.
struct Halves {
  std::u16string_view Before;
  std::optional<std::u16string_view> After;
};

Halves SplitAtEquals(std::u16string_view text) {
  const std::size_t equals = text.find(u'=');
  if (equals == std::u16string_view::npos)
    return {TrimAtOrBelowSpace(text), std::nullopt};
  return {TrimAtOrBelowSpace(text.substr(0, equals)), TrimAtOrBelowSpace(text.substr(equals + 1))};
}

std::u16string_view Unquote(std::u16string_view value) {
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
    return value.substr(1, value.size() - 2);
  return value;
}

// delta-seconds with an optional "-": any other text leaves the attribute ignored.
std::optional<std::int64_t> ParseMaxAge(std::u16string_view value) {
  const bool negative = value.starts_with(u'-');
  if (negative)
    value.remove_prefix(1);
  if (value.empty() || !std::ranges::all_of(value, IsAsciiDigit<char16_t>))
    return std::nullopt;
  std::int64_t seconds = 0;
  for (char16_t digit : value)
    seconds = std::min(seconds * 10 + (digit - u'0'), kMaxAgeCeiling);
  return negative ? -seconds : seconds;
}

void TakeAttribute(std::u16string_view name, std::u16string_view value, SetCookie& cookie) {
  if (EqualsIgnoringAsciiCase(name, u"Expires")) {
    if (auto expires = ParseCookieDate(value))
      cookie.Expires = expires;
  } else if (EqualsIgnoringAsciiCase(name, u"Max-Age")) {
    if (auto maxAge = ParseMaxAge(value))
      cookie.MaxAge = maxAge;
  } else if (EqualsIgnoringAsciiCase(name, u"Domain")) {
    if (!value.empty())
      cookie.Domain = CanonicalHost(value.starts_with(u'.') ? value.substr(1) : value);
  } else if (EqualsIgnoringAsciiCase(name, u"Path")) {
    cookie.Path = value.starts_with(u'/') ? std::optional<std::u16string>(value) : std::nullopt;
  } else if (EqualsIgnoringAsciiCase(name, u"Secure")) {
    cookie.Secure = true;
  } else if (EqualsIgnoringAsciiCase(name, u"HttpOnly")) {
    cookie.HttpOnly = true;
  }
}

}  // namespace

std::optional<SetCookie> ParseSetCookie(std::u16string_view header) {
  header = UpToLineEnd(header);
  const std::size_t semicolon = std::min(header.find(u';'), header.size());
  const Halves pair = SplitAtEquals(header.substr(0, semicolon));
  if (!pair.After || pair.Before.empty())
    return std::nullopt;
  SetCookie cookie;
  cookie.Name = pair.Before;
  cookie.Value = Unquote(*pair.After);
  std::size_t position = semicolon;
  while (position < header.size()) {
    const std::size_t start = position + 1;
    position = std::min(header.find(u';', start), header.size());
    const Halves attribute = SplitAtEquals(header.substr(start, position - start));
    TakeAttribute(attribute.Before, attribute.After.value_or(u""), cookie);
  }
  return cookie;
}

std::u16string SerializeSetCookie(const SetCookie& cookie) {
  // The value always goes in quotes, which keep its own quotes and blanks.
  std::u16string text = cookie.Name + u"=\"" + cookie.Value + u"\"";
  if (cookie.Expires)
    text += u"; Expires=" + FormatCookieDate(*cookie.Expires);
  if (cookie.MaxAge)
    text += u"; Max-Age=" + DecimalText(*cookie.MaxAge);
  // A leading "." is dropped when read, and keeps a blank after it.
  if (cookie.Domain)
    text += u"; Domain=." + *cookie.Domain;
  if (cookie.Path)
    text += u"; Path=" + *cookie.Path;
  if (cookie.Secure)
    text += u"; Secure";
  if (cookie.HttpOnly)
    text += u"; HttpOnly";
  return text;
}

}  // namespace velkor
