#include "net/MakeCookie.h"

#include "net/CookieRules.h"
#include "net/PublicSuffix.h"

namespace velkor {

namespace {

using namespace std::chrono;

// The whole seconds that the clock's time type can hold after the epoch.
constexpr seconds kLatestSecond = floor<seconds>(Cookie::Time::max().time_since_epoch());
// And before it.
constexpr seconds kEarliestSecond = ceil<seconds>(Cookie::Time::min().time_since_epoch());

// Max-Age seconds from now, or the date of Expires, held within the clock's range.
Cookie::Time ExpiryTime(const SetCookie& header, Cookie::Time now) {
  if (header.MaxAge) {
    if (*header.MaxAge <= 0)
      return Cookie::Time::min();
    if (*header.MaxAge > (kLatestSecond - floor<seconds>(now.time_since_epoch())).count())
      return Cookie::Time::max();
    return now + seconds(*header.MaxAge);
  }
  const seconds sinceEpoch = header.Expires->time_since_epoch();
  if (sinceEpoch > kLatestSecond)
    return Cookie::Time::max();
  if (sinceEpoch < kEarliestSecond)
    return Cookie::Time::min();
  return Cookie::Time(sinceEpoch);
}

}  // namespace

std::optional<Cookie> MakeCookie(const SetCookie& header, const UrlTarget& target,
                                 Cookie::Time now) {
  Cookie cookie;
  cookie.Name = header.Name;
  cookie.Value = header.Value;
  cookie.Domain = CanonicalHost(target.Host);
  if (header.Domain && !header.Domain->empty()) {
    // A cookie for a public suffix would reach every site registered under it: only
    // the suffix's own host may set one, and then for itself alone.
    if (IsPublicSuffix(*header.Domain)) {
      if (*header.Domain != cookie.Domain)
        return std::nullopt;
    } else {
      if (!DomainMatches(target.Host, *header.Domain))
        return std::nullopt;
      cookie.Domain = *header.Domain;
      cookie.HostOnly = false;
    }
  }
  cookie.Path = header.Path ? *header.Path : DefaultCookiePath(target.Directory);
  cookie.Secure = header.Secure;
  cookie.HttpOnly = header.HttpOnly;
  if (cookie.HttpOnly && !IsHttpScheme(target.Scheme))
    return std::nullopt;
  cookie.Persistent = header.MaxAge || header.Expires;
  if (cookie.Persistent)
    cookie.ExpiryTime = ExpiryTime(header, now);
  return cookie;
}

}  // namespace velkor
