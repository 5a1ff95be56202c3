#include "net/CookieStore.h"

#include <algorithm>

#include "net/CookieRules.h"
#include "net/MakeCookie.h"
#include "net/SetCookie.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {

bool IsExpired(const Cookie& cookie, Cookie::Time now) {
  return now > cookie.ExpiryTime;
}

bool GoesWith(const Cookie& cookie, const UrlTarget& target) {
  const bool hostMatches = cookie.HostOnly ? EqualsIgnoringAsciiCase(target.Host, cookie.Domain)
                                           : DomainMatches(target.Host, cookie.Domain);
  return hostMatches && PathMatches(target.Directory, cookie.Path) &&
         (!cookie.Secure || IsSecureScheme(target.Scheme)) &&
         (!cookie.HttpOnly || IsHttpScheme(target.Scheme));
}

}  // namespace

CookieStore::CookieStore(Clock clock) : clock_(std::move(clock)) {}

void CookieStore::TakeCookies(const HttpHeaders& headers, const UrlTarget& target) {
  const Cookie::Time now = clock_();
  for (const HttpHeader& header : headers) {
    if (!EqualsIgnoringAsciiCase(header.Name, u"Set-Cookie"))
      continue;
    if (std::optional<SetCookie> parsed = ParseSetCookie(header.Value)) {
      if (std::optional<Cookie> cookie = MakeCookie(*parsed, target, now))
        Store(std::move(*cookie), now);
    }
  }
}

void CookieStore::Store(Cookie cookie, Cookie::Time now) {
  Key key{cookie.Name, cookie.Domain, cookie.Path};
  if (IsExpired(cookie, now)) {
    entries_.erase(key);
    return;
  }
  auto [place, isNew] = entries_.try_emplace(std::move(key));
  if (isNew) {
    place->second.Arrival = ++arrivals_;
  } else {
    cookie.CreationTime = place->second.Stored.CreationTime;
  }
  place->second.Stored = std::move(cookie);
}

void CookieStore::RemoveExpired(Cookie::Time now) {
  std::erase_if(entries_, [now](const auto& entry) { return IsExpired(entry.second.Stored, now); });
}

std::u16string CookieStore::CookieHeader(const UrlTarget& target) {
  const Cookie::Time now = clock_();
  RemoveExpired(now);
  std::vector<Entry*> sent;
  for (auto& [key, entry] : entries_) {
    if (GoesWith(entry.Stored, target))
      sent.push_back(&entry);
  }
  // Longer paths first; among equal lengths the older cookie first.
  std::ranges::sort(sent, [](const Entry* a, const Entry* b) {
    const auto rank = [](const Entry* entry) {
      return std::tuple(-static_cast<std::ptrdiff_t>(entry->Stored.Path.size()),
                        entry->Stored.CreationTime, entry->Arrival);
    };
    return rank(a) < rank(b);
  });
  std::u16string header;
  for (Entry* entry : sent) {
    entry->Stored.LastAccessTime = now;
    if (!header.empty())
      header += u"; ";
    header += entry->Stored.Name + u'=' + entry->Stored.Value;
  }
  return header;
}

std::vector<Cookie> CookieStore::Cookies() const {
  std::vector<const Entry*> ordered;
  for (const auto& [key, entry] : entries_)
    ordered.push_back(&entry);
  std::ranges::sort(ordered, {}, &Entry::Arrival);
  std::vector<Cookie> cookies;
  for (const Entry* entry : ordered)
    cookies.push_back(entry->Stored);
  return cookies;
}

}  // namespace velkor
