#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "net/Cookie.h"
#include "net/HttpHeaders.h"
#include "net/UrlTarget.h"

namespace velkor {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// The cookies of one fetcher, in memory only, within the limits that keep a
// flood of cookies from growing the store and the requests without end.
class CookieStore {
 public:
  // "Set-Cookie" headers taken from one response, far above any real page's; more are ignored.
  static constexpr std::size_t kMaxSetCookiesPerResponse = 50;
  // Name and value together, in bytes, as browsers allow at least; a larger one is ignored.
  static constexpr std::size_t kMaxCookieBytes = 4096;
  // Cookies whose domain fields are equal, as many as a browser keeps for one site.
  static constexpr std::size_t kMaxCookiesPerDomain = 180;
  // All cookies, as many as a browser keeps in all.
  static constexpr std::size_t kMaxCookies = 3000;
  // The whole "Cookie: …" line: the longest header line Apache and nginx take by default.
  static constexpr std::size_t kMaxCookieLineBytes = 8190;

  explicit CookieStore(Clock clock = std::chrono::system_clock::now);

  // Takes the first "Set-Cookie" headers of one response head.
  void TakeCookies(const HttpHeaders& headers, const UrlTarget& target);
  // Keeps a cookie that did not come from a response (a cookie file) as if one had
  // set it: the limits apply, and a domain cookie for a public suffix is ignored.
  void Keep(Cookie cookie);
  // The value of the "Cookie" header for a request; empty when none is sent.
  std::u16string CookieHeader(const UrlTarget& target);

  // The stored cookies in the order they were first stored.
  std::vector<Cookie> Cookies() const;

 private:
  // Name, domain and path: what makes two cookies the same cookie.
  using Key = std::tuple<std::u16string, std::u16string, std::u16string>;
  struct Entry {
    Cookie Stored;
    // Orders cookies stored at the same moment by arrival.
    std::uint64_t Arrival = 0;
  };
  using Entries = std::map<Key, Entry>;
  // The order of eviction: the oldest last access first, then the one stored first.
  struct ByLastAccess {
    bool operator()(Entries::iterator a, Entries::iterator b) const;
  };
  using AccessOrder = std::set<Entries::iterator, ByLastAccess>;

  void Store(Cookie cookie, Cookie::Time now);
  void KeepWithinLimits(const std::u16string& domain, Cookie::Time now);
  void RemoveExpired(Cookie::Time now);
  void Remove(Entries::iterator entry);
  void Order(Entries::iterator entry);
  void Unorder(Entries::iterator entry);

  Clock clock_;
  Entries entries_;
  AccessOrder byAccess_;
  // By domain field; a domain without cookies has no order.
  std::map<std::u16string, AccessOrder> byAccessOfDomain_;
  // No cookie expires before this moment; RemoveExpired looks no further until it has passed.
  Cookie::Time nextExpiry_ = Cookie::Time::max();
  std::uint64_t arrivals_ = 0;
};

}  // namespace velkor
