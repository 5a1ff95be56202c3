#include "SetCookie.h"

#include <algorithm>
#include <cstddef>

#include "CookieDate.h"
#include "CookieRules.h"

namespace velkor {

namespace {

// Longer "Max-Age" values saturate here (about 31 700 years, far past the clock's
// last moment in 2262), so reading and adding them cannot overflow.
constexpr std::int64_t kMaxAgeCeiling = 1'000'000'000'000;

bool IsTrimmed(char16_t c) {
  return c <= 0x20;
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsTrimmed(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back()))
    text.remove_suffix(1);
  return text;
}

bool EndsHeaderLine(char16_t c) {
  return c == u'\r' || c == u'\n' || c == u'\0';
}

// A CR, LF or NUL inside the header would go back out in the "Cookie" header
// of later requests, where it could start a header line of its own; the
// header ends at the first one.
std::u16string_view UpToLineEnd(std::u16string_view header) {
  header = Trim(header);
  return header.substr(
      0, static_cast<std::size_t>(std::ranges::find_if(header, EndsHeaderLine) - header.begin()));
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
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
    return {Trim(text), std::nullopt};
  return {Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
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
  if (value.empty() || !std::ranges::all_of(value, IsDigit))
    return std::nullopt;
  std::int64_t seconds = 0;
  for (char16_t digit : value)
    seconds = std::min(seconds * 10 + (digit - u'0'), kMaxAgeCeiling);
  return negative ? -seconds : seconds;
}

void TakeAttribute(std::u16string_view name, std::u16string_view value, SetCookie& cookie) {
  if (NamesEqualIgnoringCase(name, u"Expires")) {
    if (auto expires = ParseCookieDate(value))
      cookie.Expires = expires;
  } else if (NamesEqualIgnoringCase(name, u"Max-Age")) {
    if (auto maxAge = ParseMaxAge(value))
      cookie.MaxAge = maxAge;
  } else if (NamesEqualIgnoringCase(name, u"Domain")) {
    if (!value.empty())
      cookie.Domain = CanonicalHost(value.starts_with(u'.') ? value.substr(1) : value);
  } else if (NamesEqualIgnoringCase(name, u"Path")) {
    cookie.Path = value.starts_with(u'/') ? std::optional<std::u16string>(value) : std::nullopt;
  } else if (NamesEqualIgnoringCase(name, u"Secure")) {
    cookie.Secure = true;
  } else if (NamesEqualIgnoringCase(name, u"HttpOnly")) {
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
  if (cookie.MaxAge) {
    const std::string digits = std::to_string(*cookie.MaxAge);
    text += u"; Max-Age=" + std::u16string(digits.begin(), digits.end());
  }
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
