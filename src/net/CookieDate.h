#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// The moment an "Expires" attribute names, read with the cookie-date algorithm of
// RFC 6265 section 5.1.1, which takes RFC 1123, RFC 850, asctime and their common
// variants. Empty when the text is not such a date.
std::optional<std::chrono::sys_seconds> ParseCookieDate(std::u16string_view text);

// The moment as an RFC 1123 date, "Sun, 06 Nov 1994 08:49:37 GMT"; years from 1601 to 9999.
std::u16string FormatCookieDate(std::chrono::sys_seconds moment);

}  // namespace velkor
