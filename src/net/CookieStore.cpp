/*
 * Keeps cookies in one map and, beside it, two eviction orders of iterators into that map: one
 * over all cookies and one per domain. Cookies from responses and from Keep both pass through
 * Store, which replaces, deletes or adds and then enforces the limits. CookieHeader selects the
 * cookies for a request and marks those it sends as accessed, so building a header also changes
 * what is evicted next. Every entry in the map must stand in both orders, and must leave them
 * before its last access time changes.
 */
#include "net/CookieStore.h"

#include <algorithm>
#include <string_view>

#include "net/CookieRules.h"
#include "net/MakeCookie.h"
#include "net/PublicSuffix.h"
#include "net/SetCookie.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {

constexpr std::u16string_view kCookieLinePrefix = u"Cookie: ";
constexpr std::u16string_view kSeparator = u"; ";

// A cookie is still good at the exact moment of its expiry.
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

// Arrival numbers are unique, so no two entries compare equal; a set would otherwise drop one of
// two cookies accessed at the same moment.
bool CookieStore::ByLastAccess::operator()(Entries::iterator a, Entries::iterator b) const {
  return std::tie(a->second.Stored.LastAccessTime, a->second.Arrival) <
         std::tie(b->second.Stored.LastAccessTime, b->second.Arrival);
}

CookieStore::CookieStore(Clock clock) : clock_(std::move(clock)) {}

void CookieStore::TakeCookies(const HttpHeaders& headers, const UrlTarget& target) {
  const Cookie::Time now = clock_();
  std::size_t taken = 0;
  for (const HttpHeader& header : headers) {
    if (!EqualsIgnoringAsciiCase(header.Name, u"Set-Cookie"))
      continue;
    // Headers that turn out malformed or rejected count towards the limit as well.
    if (++taken > kMaxSetCookiesPerResponse)
      return;
    if (std::optional<SetCookie> parsed = ParseSetCookie(header.Value)) {
      if (std::optional<Cookie> cookie = MakeCookie(*parsed, target, now))
        Store(std::move(*cookie), now);
    }
  }
}

void CookieStore::Keep(Cookie cookie) {
  // A host-only cookie is exempt, since it reaches no host but its own.
  if (!cookie.HostOnly && IsPublicSuffix(cookie.Domain))
    return;
  Store(std::move(cookie), clock_());
}

void CookieStore::Store(Cookie cookie, Cookie::Time now) {
  if (cookie.Name.size() + cookie.Value.size() > kMaxCookieBytes)
    return;
  Key key{cookie.Name, cookie.Domain, cookie.Path};
  const auto found = entries_.find(key);
  // A cookie that arrives expired is how a server deletes one: it removes its stored namesake and
  // is not kept itself.
  if (IsExpired(cookie, now)) {
    if (found != entries_.end())
      Remove(found);
    return;
  }
  nextExpiry_ = std::min(nextExpiry_, cookie.ExpiryTime);
  if (found != entries_.end()) {
    // Replacing is not sending: both times stay, and with them the place in the orders.
    cookie.CreationTime = found->second.Stored.CreationTime;
    cookie.LastAccessTime = found->second.Stored.LastAccessTime;
    found->second.Stored = std::move(cookie);
    return;
  }
  cookie.CreationTime = now;
  cookie.LastAccessTime = now;
  const auto stored = entries_.emplace(std::move(key), Entry{std::move(cookie), ++arrivals_}).first;
  Order(stored);
  KeepWithinLimits(stored->second.Stored.Domain, now);
}

// Store adds one cookie at a time, so each limit is exceeded by at most one and a single removal
// restores it. Expired cookies go first, which may spare a live one. The domain's order still
// exists after that, because the new cookie in it has not expired at this same moment.
void CookieStore::KeepWithinLimits(const std::u16string& domain, Cookie::Time now) {
  const auto ofDomain = [this, &domain]() -> AccessOrder& { return byAccessOfDomain_.at(domain); };
  if (ofDomain().size() <= kMaxCookiesPerDomain && entries_.size() <= kMaxCookies)
    return;
  RemoveExpired(now);
  if (ofDomain().size() > kMaxCookiesPerDomain)
    Remove(*ofDomain().begin());
  if (entries_.size() > kMaxCookies)
    Remove(*byAccess_.begin());
}

void CookieStore::RemoveExpired(Cookie::Time now) {
  // The stored moment may be earlier than the true next expiry, for instance after a replacement.
  // That costs one needless pass, which then computes it afresh.
  if (!(now > nextExpiry_))
    return;
  nextExpiry_ = Cookie::Time::max();
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    // Taken before the removal, which invalidates the current iterator.
    const auto next = std::next(entry);
    if (IsExpired(entry->second.Stored, now))
      Remove(entry);
    else
      nextExpiry_ = std::min(nextExpiry_, entry->second.Stored.ExpiryTime);
    entry = next;
  }
}

void CookieStore::Remove(Entries::iterator entry) {
  Unorder(entry);
  entries_.erase(entry);
}

// Map iterators stay valid while other entries come and go, which is what lets the orders hold
// them.
void CookieStore::Order(Entries::iterator entry) {
  byAccess_.insert(entry);
  byAccessOfDomain_[entry->second.Stored.Domain].insert(entry);
}

void CookieStore::Unorder(Entries::iterator entry) {
  // The sets find the entry by its last access time and arrival, so both must still be as they
  // were when it was inserted.
  byAccess_.erase(entry);
  const auto ofDomain = byAccessOfDomain_.find(entry->second.Stored.Domain);
  ofDomain->second.erase(entry);
  if (ofDomain->second.empty())
    byAccessOfDomain_.erase(ofDomain);
}

std::u16string CookieStore::CookieHeader(const UrlTarget& target) {
  const Cookie::Time now = clock_();
  RemoveExpired(now);
  std::vector<Entries::iterator> matching;
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (GoesWith(entry->second.Stored, target))
      matching.push_back(entry);
  }
  // Longer paths first; among equal lengths the older cookie first.
  std::ranges::sort(matching, [](Entries::iterator a, Entries::iterator b) {
    const auto rank = [](Entries::iterator entry) {
      // The negated size sorts longer paths first: "/a/b" ranks as -4, ahead of "/" at -1.
      return std::tuple(-static_cast<std::ptrdiff_t>(entry->second.Stored.Path.size()),
                        entry->second.Stored.CreationTime, entry->second.Arrival);
    };
    return rank(a) < rank(b);
  });
  std::u16string header;
  for (const Entries::iterator entry : matching) {
    const Cookie& cookie = entry->second.Stored;
    const std::size_t separator = header.empty() ? 0 : kSeparator.size();
    const std::size_t pairBytes = cookie.Name.size() + 1 + cookie.Value.size();
    // Header texts hold one byte per character, so sizes in characters are sizes in bytes.
    if (kCookieLinePrefix.size() + header.size() + separator + pairBytes > kMaxCookieLineBytes)
      break;
    if (separator != 0)
      header += kSeparator;
    header += cookie.Name + u'=' + cookie.Value;
    // Only cookies that were really sent count as accessed; those cut off by the limit keep their
    // place.
    Unorder(entry);
    entry->second.Stored.LastAccessTime = now;
    Order(entry);
  }
  return header;
}

std::vector<Cookie> CookieStore::Cookies() const {
  std::vector<const Entry*> ordered;
  for (const auto& [key, entry] : entries_)
    ordered.push_back(&entry);
  // The map is sorted by key, so the order of first storing is restored from the arrival numbers,
  // which a replacement leaves unchanged.
  std::ranges::sort(ordered, {}, &Entry::Arrival);
  std::vector<Cookie> cookies;
  for (const Entry* entry : ordered)
    cookies.push_back(entry->Stored);
  return cookies;
}

}  // namespace velkor
