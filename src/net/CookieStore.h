#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "HttpHeaders.h"
#include "UrlTarget.h"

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

  // The rest of this class is the cookie helper's to define.
};

}  // namespace velkor
