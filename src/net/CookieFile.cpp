/*
 * Turns the text of a tab-separated cookie file into Cookie values, all or nothing: the first bad
 * line throws, and the cookies read before it are lost. ReadCookieFile loads the file into memory
 * and hands it to ParseCookieFile, which cuts it into lines, drops comments and blanks, and passes
 * the rest to ParseLine. Errors gain context on the way up: ParseLine's refusals carry the line
 * number, and ReadCookieFile adds the path. No clock is consulted, so cookies that have already
 * expired are returned like the others.
 */
#include "net/CookieFile.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "net/CookieRules.h"
#include "platform/AsciiText.h"
#include "platform/FileFailure.h"
#include "platform/PathText.h"
#include "platform/RegularFile.h"
#include "platform/SystemError.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

using namespace std::chrono;

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
constexpr std::size_t kFields = 7;
// Seconds since 1970 up to the year 31 million: more digits are no expiry time.
constexpr std::size_t kMostExpiryDigits = 18;
// Kept in whole seconds so that ExpiryTime can compare before it converts to the clock's own unit.
constexpr seconds kLatestSecond = floor<seconds>(Cookie::Time::max().time_since_epoch());

// Says what is wrong with a line without quoting any of it.
[[noreturn]] void Refuse(std::size_t lineNumber, std::string_view reason) {
  throw CookieFileFailure(u"line " + DecimalText(static_cast<std::int64_t>(lineNumber)) + u": " +
                          FromUtf8(reason) + u".");
}

// Empty fields are kept: "a\t\tb" gives "a", "" and "b", and a tab at the end gives a last empty
// field. A cookie with an empty value therefore still has seven fields.
std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // Without a further tab the count is npos minus start, which substr cuts down to the rest of
    // the line.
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
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// Clamps before converting: where the clock counts nanoseconds in 64 bits, an 18-digit number of
// seconds would overflow.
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
  std::string_view domain = fields[0];
  // Only one leading dot goes, so ".example.com" becomes "example.com". The dot doesn't decide
  // HostOnly; the flag in the second field does.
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
  const std::string_view name = fields[5];
  // In a "Cookie" header the first "=" ends the name and ";" ends the pair, so the value may hold
  // "=" but the name may not.
  if (name.empty() || name.find_first_of("=; ") != std::string_view::npos)
    Refuse(lineNumber, "the name is empty or holds \"=\", \";\" or a blank");
  if (fields[6].find(';') != std::string_view::npos)
    Refuse(lineNumber, "the value holds \";\"");

  // Like header texts, the file's texts are kept one byte per character.
  Cookie cookie;
  cookie.Name = OneCharacterPerByte(name);
  cookie.Value = OneCharacterPerByte(fields[6]);
  cookie.Domain = CanonicalHost(OneCharacterPerByte(domain));
  // The file's flag has the opposite sense: TRUE includes subdomains, so HostOnly becomes false.
  cookie.HostOnly = !*subdomains;
  cookie.Path = OneCharacterPerByte(fields[2]);
  cookie.Secure = *secure;
  cookie.HttpOnly = httpOnly;
  // For an expiry of 0, ExpiryTime keeps its default, Time::max().
  cookie.Persistent = *expiry != 0;
  if (cookie.Persistent)
    cookie.ExpiryTime = ExpiryTime(*expiry);
  return cookie;
}

// The whole file, which must be a regular one of a bounded size.
std::string ReadWholeFile(const std::filesystem::path& path) {
  try {
    return ReadRegularFile(path, kMaxCookieFileBytes);
  } catch (const RegularFileRefused& refused) {
    std::u16string reason;
    switch (refused.Problem()) {
      case ReadProblem::CannotOpen:
      case ReadProblem::CannotRead:
        reason = SystemErrorText(refused.Error());
        break;
      case ReadProblem::IsAFolder:
      case ReadProblem::NotARegularFile:
        reason = u"It is not a regular file.";
        break;
      case ReadProblem::TooLarge:
        reason = u"It is larger than 16 MiB.";
        break;
    }
    throw FileFailure(FromUtf8("Cannot read the cookie file \"" + Utf8Of(path) + "\". ") + reason);
  }
}

}  // namespace

std::vector<Cookie> ParseCookieFile(std::string_view text) {
  std::vector<Cookie> cookies;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // Comments and blank lines count too, so the number matches what an editor shows.
    ++lineNumber;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline; the inner min then keeps the removal within the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    bool httpOnly = false;
    // Must be tested before the plain "#", or http-only cookies would be skipped as comments. The
    // match is case-sensitive, so "#httponly_" starts a comment.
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
  // Read outside the try block, so a FileFailure, which already names the path, passes through
  // unchanged.
  const std::string text = ReadWholeFile(path);
  try {
    return ParseCookieFile(text);
  } catch (const CookieFileFailure& failure) {
    throw CookieFileFailure(FromUtf8("The cookie file \"" + Utf8Of(path) + "\" is malformed: ") +
                            failure.Message());
  }
}

}  // namespace velkor
