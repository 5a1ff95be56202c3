#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "net/Cookie.h"
#include "platform/Failure.h"

namespace velkor {

// A cookie file that cannot be used. Its message names the file and the line, never
// anything a line holds: cookie values are secrets.
class CookieFileFailure : public Failure {
 public:
  using Failure::Failure;
};

// Far above any browser's export: 3,000 cookies of 4 KiB are 12 MiB.
inline constexpr std::size_t kMaxCookieFileBytes = 16 * 1024 * 1024;

// The cookies of a cookie file in the Netscape format that curl, wget and browser
// extensions write, in the file's order. Each line holds seven fields separated by
// tabs: domain, include-subdomains flag, path, secure flag, expiry in seconds since
// 1970 (0 for a session cookie), name and value; the flags are TRUE or FALSE. A
// "#HttpOnly_" before the domain marks an http-only cookie, any other line that
// begins with "#" is a comment, and blank lines are skipped. The first malformed
// line throws a CookieFileFailure with its number.
std::vector<Cookie> ParseCookieFile(std::string_view text);

// The cookies of the cookie file at path, which must be a regular file of at most
// kMaxCookieFileBytes; nothing else is opened for longer than a look at what it is.
// Throws a FileFailure when it cannot be read and a CookieFileFailure when a line
// is malformed.
std::vector<Cookie> ReadCookieFile(const std::filesystem::path& path);

}  // namespace velkor
