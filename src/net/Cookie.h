#pragma once

#include <chrono>
#include <string>

namespace velkor {

// One stored cookie. Two cookies are the same cookie when name, domain and path are equal.
struct Cookie {
  using Time = std::chrono::system_clock::time_point;

  std::u16string Name;
  std::u16string Value;
  // Lower-case host or domain name.
  std::u16string Domain;
  // Set without "Domain": belongs to exactly the host that set it.
  bool HostOnly = true;
  // Begins with "/".
  std::u16string Path;
  bool Secure = false;
  bool HttpOnly = false;
  // Set with "Max-Age" or "Expires"; otherwise it lasts as long as the store.
  bool Persistent = false;
  // The cookie is removed once the clock has passed this moment.
  Time ExpiryTime = Time::max();
  // Kept when the cookie is replaced.
  Time CreationTime;
  // When the cookie was last sent.
  Time LastAccessTime;
};

}  // namespace velkor
