/*
 * Turns a request's host into the text that goes in the URL and, for a name, the IPv4 address to
 * connect to. UrlHostOf only rewrites the text; FindHostAddress builds on it, asks the resolver
 * when the host is not already an address, and raises a FetchFailure if either step yields
 * nothing.
 */
#include "net/HostAddress.h"

#include <unicode/uidna.h>

#include <memory>

#include "net/FetchFailure.h"
#include "net/SocketErrors.h"
#include "platform/Sockets.h"

namespace velkor {

namespace {

std::optional<std::string> Ascii(const std::u16string& host) {
  std::string ascii;
  for (char16_t c : host) {
    if (c > 0x7F)
      return std::nullopt;
    ascii += static_cast<char>(c);
  }
  return ascii;
}

std::optional<std::string> Punycode(const std::u16string& host) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UIDNA, decltype(&uidna_close)> idna(
      uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII, &status), &uidna_close);
  if (U_FAILURE(status))
    return std::nullopt;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  std::u16string_view text(host);
  std::u16string output(256, u'\0');
  const int32_t written =
      uidna_nameToASCII(idna.get(), text.data(), static_cast<int32_t>(text.size()), output.data(),
                        static_cast<int32_t>(output.size()), &info, &status);
  // An invalid name shows up in info.errors while status still reports success, so both are
  // checked. A result longer than the 256 units of output sets a failing status.
  if (U_FAILURE(status) || info.errors != 0 || written <= 0 ||
      written > static_cast<int32_t>(output.size()))
    return std::nullopt;
  output.resize(static_cast<size_t>(written));
  return Ascii(output);
}

[[noreturn]] void HostNotFound() {
  throw FetchFailure(SocketErrorMessage(kWsaHostNotFound));
}

}  // namespace

std::optional<std::string> ResolveWithSystem(const std::string& host) {
  return FirstIpv4AddressOf(host);
}

std::optional<std::string> UrlHostOf(const std::u16string& host) {
  // A colon here can only mean IPv6. The brackets keep its colons apart from the port's: "::1"
  // becomes "[::1]".
  if (host.find(u':') != std::u16string::npos) {
    const std::optional<std::string> ipv6 = Ascii(host);
    if (!ipv6 || !IsIpAddressText(IpFamily::V6, *ipv6))
      return std::nullopt;
    return "[" + *ipv6 + "]";
  }
  const std::optional<std::string> ascii = Ascii(host);
  // An ASCII name passes unchanged; "bücher.de" becomes "xn--bcher-kva.de".
  return ascii ? ascii : Punycode(host);
}

HostAddress FindHostAddress(const std::u16string& host, const HostResolver& resolver) {
  const std::optional<std::string> urlHost = UrlHostOf(host);
  // An empty host converts to an empty string, not to nullopt, so it needs its own test.
  if (!urlHost || urlHost->empty())
    HostNotFound();
  if (urlHost->starts_with('[') || IsIpAddressText(IpFamily::V4, *urlHost))
    return {*urlHost, {}};
  const std::optional<std::string> address = resolver(*urlHost);
  if (!address || !IsIpAddressText(IpFamily::V4, *address))
    HostNotFound();
  return {*urlHost, *address};
}

}  // namespace velkor
