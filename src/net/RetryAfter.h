#pragma once

#include <chrono>
#include <optional>

#include "net/HttpHeaders.h"

namespace velkor {

// How long a response's "Retry-After" (RFC 9110 section 10.2.3) asks to wait:
// delay-seconds, or an HTTP-date, read as a cookie's date is, less the
// response's "Date" when it has a readable one and now otherwise; a moment
// already past asks for no wait. None without a readable "Retry-After".
std::optional<std::chrono::seconds> RetryAfter(const HttpHeaders& headers,
                                               std::chrono::sys_seconds now);

}  // namespace velkor
