/*
 * Turns a resolved target into the text of a GET head: the request target and the header lines.
 * Text from the URL and the user agent is narrowed through SevenBit, while the cookie takes its
 * own path to bytes.
 */
#include "net/RequestHead.h"

#include "net/ResolveUrl.h"
#include "platform/AsciiText.h"

namespace velkor {

namespace {

constexpr std::string_view kAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
// Asks the server for a body without compression.
constexpr std::string_view kAcceptEncoding = "identity";

// The head is 7-bit text.
std::string SevenBit(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text)
    bytes += c > 0x7F ? '?' : static_cast<char>(c);
  return bytes;
}

void AddHeader(std::vector<std::string>& lines, std::string_view name, std::string_view value) {
  if (!value.empty())
    lines.push_back(std::string(name).append(": ").append(value));
}

}  // namespace

std::string RequestTargetBytes(const UrlTarget& target) {
  std::u16string text = target.Directory + target.Document;
  if (!target.Query.empty())
    text += u"?" + target.Query;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  bytes.reserve(text.size());
  for (char c : SevenBit(text)) {
    // SevenBit leaves only 0 to 0x7F, so c is not negative and c >> 4 stays within kHex. A space
    // (0x20) becomes "%20"; a "%" passes unchanged, so escapes already in the URL are not encoded
    // twice.
    if (c <= 0x20 || c == 0x7F) {
      bytes += '%';
      bytes += kHex[c >> 4];
      bytes += kHex[c & 0xF];
    } else {
      bytes += c;
    }
  }
  return bytes;
}

std::vector<std::string> RequestHeaderLines(const UrlTarget& target, std::u16string_view userAgent,
                                            std::u16string_view cookie) {
  std::vector<std::string> lines;
  AddHeader(lines, "Host", SevenBit(AuthorityOf(target)));
  AddHeader(lines, "Accept", kAccept);
  AddHeader(lines, "Accept-Encoding", kAcceptEncoding);
  AddHeader(lines, "User-Agent", SevenBit(userAgent));
  // Cookie values were read one byte per character and go back the same way.
  AddHeader(lines, "Cookie", OneBytePerCharacter(cookie));
  return lines;
}

}  // namespace velkor
