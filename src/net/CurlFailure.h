#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace velkor {

inline constexpr std::u16string_view kClosedGracefully = u"Connection Closed Gracefully.";
inline constexpr std::u16string_view kMaxLineLengthExceeded = u"Max line length exceeded.";
inline constexpr std::u16string_view kReadTimedOut = u"Read timed out.";
inline constexpr std::u16string_view kResponseTooLarge = u"Response too large.";

// The failure message for a transfer that libcurl ended with code; osErrno
// and errorText are libcurl's last system error and its error buffer.
// inHead tells that the response head was not complete yet.
std::u16string CurlFailureMessage(CURLcode code, long osErrno, std::string_view errorText,
                                  bool inHead);

// Whether that failure passes: a refused or reset connection, which the server
// or the path to it may soon mend.
bool CurlFailurePasses(CURLcode code, long osErrno, std::string_view errorText, bool inHead);

// Whether code means that the server closed the connection before the
// response was complete.
bool IsClosedEarly(CURLcode code);

}  // namespace velkor
