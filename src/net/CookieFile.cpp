/*
 * Turns a cookie file into cookies: the file is loaded whole, cut into lines, and a line that is
 * neither blank nor a comment either becomes a cookie or ends the parse with a failure. One bad
 * line therefore yields no cookies at all, not a partial list. The parser knows only line numbers;
 * ReadCookieFile puts the path in front of its message. Creation and access times are left at
 * their defaults here.
 */
#include "net/CookieFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "net/CookieRules.h"
#include "platform/AsciiText.h"
#include "platform/FileFailure.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

using namespace std::chrono;

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr std::size_t kFields = 7;
// Seconds since 1970 up to the year 31 million: more digits are no expiry time.
constexpr std::size_t kMostExpiryDigits = 18;
// The last whole second the clock's type can hold. With nanosecond ticks in 64 bits that is
// 9,223,372,036, far less than 18 digits can express.
constexpr seconds kLatestSecond = floor<seconds>(Cookie::Time::max().time_since_epoch());

// Says what is wrong with a line without quoting any of it.
[[noreturn]] void Refuse(std::size_t lineNumber, std::string_view reason) {
  throw CookieFileFailure(u"line " + DecimalText(static_cast<std::int64_t>(lineNumber)) + u": " +
                          FromUtf8(reason) + u".");
}

// Keeps empty fields, so a line that ends with a tab has an empty last field: an empty cookie
// value still counts as the seventh field. Without any tab the whole line is the one field.
std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos)
      return fields;
    start = tab + 1;
  }
}

std::optional<bool> ParseFlag(std::string_view text) {
  if (EqualsIgnoringAsciiCase(text, "TRUE"))
    return true;
  if (EqualsIgnoringAsciiCase(text, "FALSE"))
    return false;
  return std::nullopt;
}

// A control character would go out inside the "Cookie" header line.
bool HoldsControlCharacter(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// Compares in whole seconds before converting to clock ticks, because the conversion of a huge
// count would overflow. Anything past the limit becomes the latest moment, which no clock reading
// exceeds.
Cookie::Time ExpiryTime(std::int64_t secondsSince1970) {
  if (seconds(secondsSince1970) > kLatestSecond)
    return Cookie::Time::max();
  return Cookie::Time(seconds(secondsSince1970));
}

Cookie ParseLine(std::string_view line, bool httpOnly, std::size_t lineNumber) {
  const std::vector<std::string_view> fields = SplitAtTabs(line);
  if (fields.size() != kFields)
    Refuse(lineNumber, "not seven fields separated by tabs");
  if (std::ranges::any_of(fields, HoldsControlCharacter))
    Refuse(lineNumber, "a control character in a field");
  // One leading dot is dropped before the check for emptiness, so "." is refused. The dot does not
  // decide the scope: ".example.com" with the flag FALSE is still a host-only cookie.
  std::string_view domain = fields[0];
  if (domain.starts_with('.'))
    domain.remove_prefix(1);
  if (domain.empty() || domain.find(' ') != std::string_view::npos)
    Refuse(lineNumber, "the domain is empty or holds a blank");
  const std::optional<bool> subdomains = ParseFlag(fields[1]);
  if (!subdomains)
    Refuse(lineNumber, "the include-subdomains flag is neither TRUE nor FALSE");
  if (!fields[2].starts_with('/'))
    Refuse(lineNumber, "the path does not begin with /");
  const std::optional<bool> secure = ParseFlag(fields[3]);
  if (!secure)
    Refuse(lineNumber, "the secure flag is neither TRUE nor FALSE");
  const std::optional<std::int64_t> expiry = ParseDecimal(fields[4], kMostExpiryDigits);
  if (!expiry)
    Refuse(lineNumber, "the expiry is not a number of seconds");
  // The name goes out as "name=value" in a list separated by "; ", so a "=" in it would move the
  // start of the value. A value may hold "=", but not ";", which would end the pair early.
  const std::string_view name = fields[5];
  if (name.empty() || name.find_first_of("=; ") != std::string_view::npos)
    Refuse(lineNumber, "the name is empty or holds \"=\", \";\" or a blank");
  if (fields[6].find(';') != std::string_view::npos)
    Refuse(lineNumber, "the value holds \";\"");

  // Like header texts, the file's texts are kept one byte per character.
  Cookie cookie;
  cookie.Name = OneCharacterPerByte(name);
  cookie.Value = OneCharacterPerByte(fields[6]);
  // Lower case here gives "Example.com" and "example.com" the same key in the store.
  cookie.Domain = CanonicalHost(OneCharacterPerByte(domain));
  cookie.HostOnly = !*subdomains;
  cookie.Path = OneCharacterPerByte(fields[2]);
  cookie.Secure = *secure;
  cookie.HttpOnly = httpOnly;
  // Expiry 0 marks a session cookie, whose expiry time stays at the default maximum. A time
  // already past is accepted here; the store drops such a cookie.
  cookie.Persistent = *expiry != 0;
  if (cookie.Persistent)
    cookie.ExpiryTime = ExpiryTime(*expiry);
  return cookie;
}

[[noreturn]] void ThrowFileFailure(const std::filesystem::path& path, std::string_view reason) {
  throw FileFailure(FromUtf8("Cannot read the cookie file \"" + path.string() + "\". ") +
                    FromUtf8(reason));
}

// The whole file, which must be a regular one of a bounded size. Opening without
// blocking keeps a FIFO from stopping the program before it can be looked at.
std::string ReadRegularFile(const std::filesystem::path& path) {
  // O_NOCTTY keeps a terminal given as the path from becoming the controlling one, and O_CLOEXEC
  // keeps the descriptor out of programs started meanwhile.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0)
    ThrowFileFailure(path, std::strerror(errno));
  // Closes the descriptor on every way out, including the throws below.
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  // Asks about the open descriptor, not the path, so the file checked is the file read even if the
  // path is replaced in between.
  struct stat status {};
  if (::fstat(descriptor, &status) != 0)
    ThrowFileFailure(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode))
    ThrowFileFailure(path, "It is not a regular file.");
  std::string bytes;
  // One byte more than allowed tells a file that grows past the limit while it is read.
  std::string block(64 * 1024, '\0');
  for (;;) {
    const ssize_t count = ::read(descriptor, block.data(), block.size());
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      ThrowFileFailure(path, std::strerror(errno));
    if (count == 0)
      return bytes;
    bytes.append(block, 0, static_cast<std::size_t>(count));
    // Counts the bytes actually read, since a size asked for beforehand could be outdated. Exactly
    // 16 MiB passes, and the buffer exceeds the limit by at most one block.
    if (bytes.size() > kMaxCookieFileBytes)
      ThrowFileFailure(path, "It is larger than 16 MiB.");
  }
}

}  // namespace

std::vector<Cookie> ParseCookieFile(std::string_view text) {
  std::vector<Cookie> cookies;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // Comments and blank lines count too, so the number in a failure matches what an editor shows.
    ++lineNumber;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; the bound then keeps the removal within the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    bool httpOnly = false;
    // Must be tested before the plain "#", or http-only cookies would be skipped as comments.
    if (line.starts_with(kHttpOnlyPrefix)) {
      httpOnly = true;
      line.remove_prefix(kHttpOnlyPrefix.size());
    } else if (line.starts_with('#') || TrimSpaceTabCrLf(line).empty()) {
      continue;
    }
    cookies.push_back(ParseLine(line, httpOnly, lineNumber));
  }
  return cookies;
}

std::vector<Cookie> ReadCookieFile(const std::filesystem::path& path) {
  const std::string text = ReadRegularFile(path);
  try {
    return ParseCookieFile(text);
  } catch (const CookieFileFailure& failure) {
    throw CookieFileFailure(FromUtf8("The cookie file \"" + path.string() + "\" is malformed: ") +
                            failure.Message());
  }
}

}  // namespace velkor
