#pragma once

#include <string>
#include <string_view>

#include "net/UrlTarget.h"

namespace velkor {

// The target that a request for url goes to, starting from the current one:
// the parts that url gives replace the current ones, the rest are kept, and a
// relative path is resolved against the current directory. Raises a
// FetchFailure "Unknown Protocol" when no port can be found.
UrlTarget ResolveUrl(const UrlTarget& current, std::u16string_view url);

// 80 for "http", 443 for "https" (without regard to case), 0 for any other.
int DefaultPort(std::u16string_view scheme);

// The host as a URL writes it (an IPv6 address in brackets), with ":" and the
// port when the port is not the scheme's default.
std::u16string AuthorityOf(const UrlTarget& target);

// The absolute URL that names target.
std::u16string UrlOf(const UrlTarget& target);

// Whether requests for this target go over TLS.
bool UsesTls(const UrlTarget& target);

}  // namespace velkor
