#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// One "Set-Cookie" header as the server wrote it, before the request it came
// with gives it a host, a path and an expiry time.
struct SetCookie {
  std::u16string Name;
  std::u16string Value;
  std::optional<std::chrono::sys_seconds> Expires;
  // Seconds from now; zero or less means already expired.
  std::optional<std::int64_t> MaxAge;
  // Without its leading "." and with A-Z lowered; empty (from "Domain=.") leaves the
  // cookie host-only, like no "Domain" at all.
  std::optional<std::u16string> Domain;
  // Begins with "/"; absent when the cookie takes the default path.
  std::optional<std::u16string> Path;
  bool Secure = false;
  bool HttpOnly = false;

  bool operator==(const SetCookie&) const = default;
};

// The cookie of one "Set-Cookie" value; empty when the header is to be ignored
// (no "=" before the first ";", or an empty name).
std::optional<SetCookie> ParseSetCookie(std::u16string_view header);

// A "Set-Cookie" value that ParseSetCookie reads back as the same cookie.
std::u16string SerializeSetCookie(const SetCookie& cookie);

}  // namespace velkor
