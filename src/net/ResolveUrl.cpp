/*
 * Takes a written URL apart, lays its pieces over the current target and writes targets back as
 * text. SplitUrl only cuts the text; ResolveUrl then fills what is missing from the current target
 * and settles the port and the directory. AuthorityOf and UrlOf go the other way. A port that is
 * out of range or cannot be found ends in a FetchFailure.
 */
#include "net/ResolveUrl.h"

#include <algorithm>
#include <vector>

#include "net/FetchFailure.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {

constexpr std::u16string_view kSchemeMark = u"://";

// The pieces of one URL as written; a piece the URL does not give is empty.
struct UrlParts {
  bool HasScheme = false;
  // Also true for "//host/path", which names a host but no scheme.
  bool HasHost = false;
  std::u16string Scheme;
  std::u16string Host;
  std::u16string Port;
  std::u16string Path;
  std::u16string Query;
};

// Backslashes in the address part of an absolute or scheme-relative URL are
// taken as slashes, as browsers do.
void TurnBackslashes(std::u16string& url, size_t from) {
  // Stops before the query, where a backslash is data and must stay.
  const size_t end = std::min(url.find_first_of(u"?#", from), url.size());
  std::replace(url.begin() + static_cast<std::ptrdiff_t>(from),
               url.begin() + static_cast<std::ptrdiff_t>(end), u'\\', u'/');
}

// Host and port out of "user:password@host:port"; IPv6 addresses stand in brackets.
void SplitAuthority(std::u16string_view authority, UrlParts& parts) {
  // The last "@" ends the user part, so "a@b@host" still gives "host"; user and password are
  // dropped.
  const size_t at = authority.rfind(u'@');
  if (at != std::u16string_view::npos)
    authority.remove_prefix(at + 1);
  size_t hostEnd = authority.find(u':');
  if (authority.starts_with(u'[')) {
    // The colons inside the brackets do not start a port: "[::1]:8080" has its "]" at 4, so Host
    // is "::1", hostEnd is 5 and Port is "8080". Without a "]" the rest is all host and there is
    // no port.
    const size_t close = authority.find(u']');
    hostEnd = close == std::u16string_view::npos ? authority.size() : close + 1;
    parts.Host = authority.substr(1, std::min(close, authority.size()) - 1);
  } else {
    parts.Host = authority.substr(0, hostEnd);
  }
  if (hostEnd < authority.size() && authority[hostEnd] == u':')
    parts.Port = authority.substr(hostEnd + 1);
  parts.HasHost = true;
}

UrlParts SplitUrl(std::u16string_view written) {
  UrlParts parts;
  // The fragment goes first, so that a "?" or "://" inside it is not taken for a part of the URL.
  std::u16string url(written.substr(0, std::min(written.find(u'#'), written.size())));
  size_t rest = 0;
  const size_t mark = url.find(kSchemeMark);
  const size_t query = url.find(u'?');
  if (mark != std::u16string::npos && mark < query) {
    parts.HasScheme = true;
    parts.Scheme = url.substr(0, mark);
    rest = mark + kSchemeMark.size();
  } else if (url.starts_with(u"//")) {
    rest = 2;
  }
  if (rest > 0)
    TurnBackslashes(url, rest);
  const size_t queryStart = std::min(url.find(u'?', rest), url.size());
  if (queryStart < url.size())
    parts.Query = url.substr(queryStart + 1);
  std::u16string_view address = std::u16string_view(url).substr(rest, queryStart - rest);
  if (rest > 0) {
    const size_t pathStart = std::min(address.find(u'/'), address.size());
    SplitAuthority(address.substr(0, pathStart), parts);
    address.remove_prefix(pathStart);
    // A host with nothing after it asks for the root; an empty path would make ResolveUrl keep the
    // directory of the previous target.
    parts.Path = address.empty() ? u"/" : std::u16string(address);
  } else {
    parts.Path = address;
  }
  return parts;
}

int ParsePort(std::u16string_view text) {
  constexpr std::size_t kMostPortDigits = 5;
  // Text that gives no number becomes 0 and fails the same range check.
  const std::int64_t port = ParseDecimal(text, kMostPortDigits).value_or(0);
  if (port < 1 || port > 65535)
    throw FetchFailure(u"Invalid port number: \"" + std::u16string(text) + u"\"");
  return static_cast<int>(port);
}

// Segments of a directory path, with empty ones dropped and each ".." taking
// away the one before it.
std::u16string NormalizeDirectory(std::u16string_view directory) {
  // "/a/b/../c/" collects a and b, drops b at the "..", adds c and gives "/a/c/". A ".." with
  // nothing left to drop is ignored, so the result cannot climb above "/".
  std::vector<std::u16string_view> segments;
  size_t start = 0;
  while (start < directory.size()) {
    const size_t end = std::min(directory.find(u'/', start), directory.size());
    const std::u16string_view segment = directory.substr(start, end - start);
    if (segment == u"..") {
      if (!segments.empty())
        segments.pop_back();
    } else if (!segment.empty()) {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::u16string result = u"/";
  for (std::u16string_view segment : segments) {
    result += segment;
    result += u'/';
  }
  return result;
}

}  // namespace

int DefaultPort(std::u16string_view scheme) {
  if (EqualsIgnoringAsciiCase(scheme, u"http"))
    return 80;
  if (EqualsIgnoringAsciiCase(scheme, u"https"))
    return 443;
  return 0;
}

std::u16string AuthorityOf(const UrlTarget& target) {
  // SplitAuthority cuts an unbracketed host at its first colon, so a colon left in Host means that
  // it came in brackets.
  const bool ipv6 = target.Host.find(u':') != std::u16string::npos;
  std::u16string authority = ipv6 ? u"[" + target.Host + u"]" : target.Host;
  // For a scheme without a known port DefaultPort gives 0, so any real port is written out.
  if (target.Port != DefaultPort(target.Scheme))
    authority += u":" + DecimalText(target.Port);
  return authority;
}

std::u16string UrlOf(const UrlTarget& target) {
  std::u16string url = target.Scheme + std::u16string(kSchemeMark) + AuthorityOf(target) +
                       target.Directory + target.Document;
  if (!target.Query.empty())
    url += u"?" + target.Query;
  return url;
}

bool UsesTls(const UrlTarget& target) {
  return EqualsIgnoringAsciiCase(target.Scheme, u"https");
}

UrlTarget ResolveUrl(const UrlTarget& current, std::u16string_view url) {
  const UrlParts parts = SplitUrl(url);
  UrlTarget target = current;
  if (parts.HasScheme)
    target.Scheme = parts.Scheme;
  if (parts.HasHost) {
    target.Host = parts.Host;
    if (!parts.Port.empty())
      target.Port = ParsePort(parts.Port);
    else if (DefaultPort(target.Scheme) != 0)
      target.Port = DefaultPort(target.Scheme);
  }
  if (target.Port == 0)
    target.Port = DefaultPort(target.Scheme);
  if (target.Port == 0)
    throw FetchFailure(u"Unknown Protocol");
  const size_t lastSlash = parts.Path.rfind(u'/');
  const size_t documentStart = lastSlash == std::u16string::npos ? 0 : lastSlash + 1;
  const std::u16string_view directory = std::u16string_view(parts.Path).substr(0, documentStart);
  // A directory from the root is taken as written. A relative one is joined to the current
  // directory first, and an empty one, as in "page.html", keeps the current directory.
  if (directory.starts_with(u'/'))
    target.Directory = directory;
  else if (!directory.empty())
    target.Directory = NormalizeDirectory(current.Directory + std::u16string(directory));
  target.Document = parts.Path.substr(documentStart);
  target.Query = parts.Query;
  return target;
}

}  // namespace velkor
