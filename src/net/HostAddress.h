#pragma once

#include <functional>
#include <optional>
#include <string>

namespace velkor {

// Finds the first IPv4 address (dotted text) of an ASCII host name, or
// nothing. Replaceable so that tests never send a name to a DNS server.
using HostResolver = std::function<std::optional<std::string>(const std::string& host)>;

// What a resolver raises when the name server cannot answer for now: the
// passing FetchFailure of socket error 11002.
[[noreturn]] void HostNotFoundForNow();

// The system's resolver: the first IPv4 address it returns.
std::optional<std::string> ResolveWithSystem(const std::string& host);

// How libcurl reaches one host.
struct HostAddress {
  // The host as it stands in the URL handed to libcurl: an ASCII name
  // (punycode for a name outside ASCII), an IPv4 address, or an IPv6 address in brackets.
  std::string UrlHost;
  // The address that name resolution found; empty for an address written as one.
  std::string Resolved;
};

// The URL host of a target host, without resolving it.
std::optional<std::string> UrlHostOf(const std::u16string& host);

// The URL host and, for a name, its address. Raises the FetchFailure of
// socket error 11001 when the host does not resolve.
HostAddress FindHostAddress(const std::u16string& host, const HostResolver& resolver);

}  // namespace velkor
