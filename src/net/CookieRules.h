#pragma once

#include <string>
#include <string_view>

namespace velkor {

// The host or domain with A-Z lowered; other characters stay as they are.
std::u16string CanonicalHost(std::u16string_view host);

// Whether the host is written as an address (IPv4 or IPv6) rather than a name.
bool IsIpAddress(std::u16string_view host);

// Whether the host domain-matches the canonical domain: equal without regard to
// case, or a name (never an address) ending with "." and the domain.
bool DomainMatches(std::u16string_view host, std::u16string_view domain);

// The path of a cookie set without a valid "Path": the directory path without its
// final "/", or "/" when nothing is left.
std::u16string DefaultCookiePath(std::u16string_view directory);

// Whether a cookie with this path goes with a request for the directory path: equal,
// or a prefix that ends with "/" or is followed by "/".
bool PathMatches(std::u16string_view directory, std::u16string_view cookiePath);

// Whether the scheme is http or https, the only ones that carry http-only cookies.
bool IsHttpScheme(std::u16string_view scheme);

// Whether the scheme is https, the only one that carries secure cookies.
bool IsSecureScheme(std::u16string_view scheme);

}  // namespace velkor
