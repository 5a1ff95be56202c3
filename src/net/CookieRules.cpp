/*
 * Decides by string comparison which hosts, paths and schemes a cookie goes with. Hosts and
 * schemes are compared without regard to ASCII case, paths exactly. Domain matching first asks
 * whether the host is an address, since the labels of an address form no hierarchy.
 */
#include "net/CookieRules.h"

#include <algorithm>

#include "platform/AsciiText.h"

namespace velkor {

namespace {

// A host ending in a number is an IPv4 address in any of the forms that resolvers
// take ("127.0.0.1", "127.1", "0x7f.1"): no top-level domain is numeric.
bool EndsInNumber(std::u16string_view host) {
  if (host.ends_with(u'.'))
    host.remove_suffix(1);
  const std::size_t lastDot = host.rfind(u'.');
  std::u16string_view label =
      lastDot == std::u16string_view::npos ? host : host.substr(lastDot + 1);
  // An empty label has to be ruled out first, because all_of is true for an empty range.
  if (label.empty())
    return false;
  if (std::ranges::all_of(label, IsAsciiDigit<char16_t>))
    return true;
  return label.size() > 2 && label[0] == u'0' && AsciiLower(label[1]) == u'x' &&
         std::all_of(label.begin() + 2, label.end(), IsAsciiHexDigit<char16_t>);
}

}  // namespace

std::u16string CanonicalHost(std::u16string_view host) {
  return AsciiLowercase(host);
}

bool IsIpAddress(std::u16string_view host) {
  // A colon marks IPv6 even without brackets, so the host must come without a port.
  return host.find(u':') != std::u16string_view::npos || host.starts_with(u'[') ||
         EndsInNumber(host);
}

bool DomainMatches(std::u16string_view host, std::u16string_view domain) {
  if (EqualsIgnoringAsciiCase(host, domain))
    return true;
  // The length test also keeps the subtraction below from wrapping around.
  if (IsIpAddress(host) || host.size() <= domain.size())
    return false;
  // For host "a.example.com" and domain "example.com" this is 13 - 11 - 1 = 1, the dot. For
  // "badexample.com" it is 2, a "d", so the match fails.
  const std::size_t dot = host.size() - domain.size() - 1;
  return host[dot] == u'.' && EqualsIgnoringAsciiCase(host.substr(dot + 1), domain);
}

std::u16string DefaultCookiePath(std::u16string_view directory) {
  // "/a/b/" gives "/a/b", while "/" becomes empty and falls back to "/" below.
  if (directory.ends_with(u'/'))
    directory.remove_suffix(1);
  if (!directory.starts_with(u'/'))
    return u"/";
  return std::u16string(directory);
}

bool PathMatches(std::u16string_view directory, std::u16string_view cookiePath) {
  if (!directory.starts_with(cookiePath))
    return false;
  // Path "/a" matches "/a/b/" because a "/" follows the prefix, but not "/ab/". The last test is
  // reached only when the directory is longer, so its index is in range.
  return directory.size() == cookiePath.size() || cookiePath.ends_with(u'/') ||
         directory[cookiePath.size()] == u'/';
}

bool IsHttpScheme(std::u16string_view scheme) {
  return EqualsIgnoringAsciiCase(scheme, u"http") || IsSecureScheme(scheme);
}

bool IsSecureScheme(std::u16string_view scheme) {
  return EqualsIgnoringAsciiCase(scheme, u"https");
}

}  // namespace velkor
