#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "net/Cookie.h"
#include "net/HttpHeaders.h"
#include "net/UrlTarget.h"

namespace velkor {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// The cookies of one fetcher, in memory only.
class CookieStore {
 public:
  explicit CookieStore(Clock clock = std::chrono::system_clock::now);

  // Takes every "Set-Cookie" header of one response head.
  void TakeCookies(const HttpHeaders& headers, const UrlTarget& target);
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

  void Store(Cookie cookie, Cookie::Time now);
  void RemoveExpired(Cookie::Time now);

  Clock clock_;
  std::map<Key, Entry> entries_;
  std::uint64_t arrivals_ = 0;
};

}  // namespace velkor
