/*
 * Finds the passwords in a PostgreSQL URI and masks them, in the URI itself or in a message that
 * may quote them. Both maskers rest on PasswordPlaces, which gives offsets into the URI as
 * written, in ascending order and without overlap. HidePassword copies the text between those
 * places, while HidePasswordIn turns them into search strings and adds PGPASSWORD.
 */
#include "postgres/DatabaseUri.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/AsciiText.h"

namespace velkor {
namespace {

constexpr std::string_view kHidden = "***";
constexpr std::string_view kDesignators[] = {"postgresql://", "postgres://"};

int HexValue(char c) {
  return IsAsciiDigit(c) ? c - '0' : AsciiLower(c) - 'a' + 10;
}

// libpq's percent-decoding; a malformed escape stays as it is, which is how
// the text would reach a message.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" at the
    // end is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && IsAsciiHexDigit(text[i + 1]) &&
        IsAsciiHexDigit(text[i + 2])) {
      decoded.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

// Where the passwords of a URI stand in it, as libpq finds them: the user part
// ends at the first "@" before any "/", the password follows its first ":",
// and parameters follow the first "?" after the user part.
struct PasswordPlace {
  std::size_t Begin;
  std::size_t End;
};

std::vector<PasswordPlace> PasswordPlaces(std::string_view uri) {
  std::vector<PasswordPlace> places;
  std::size_t start = std::string_view::npos;
  for (const std::string_view designator : kDesignators) {
    if (uri.starts_with(designator))
      start = designator.size();
  }
  if (start == std::string_view::npos)
    return places;
  const std::size_t userEnd = uri.find_first_of("@/", start);
  std::size_t hostStart = start;
  if (userEnd != std::string_view::npos && uri[userEnd] == '@') {
    const std::size_t colon = uri.find(':', start);
    // With no colon in the URI, colon is npos and fails the first test; a colon after the "@"
    // belongs to the host and fails it too.
    if (colon < userEnd && colon + 1 < userEnd)
      places.push_back({colon + 1, userEnd});
    hostStart = userEnd + 1;
  }
  const std::size_t query = uri.find('?', hostStart);
  if (query == std::string_view::npos)
    return places;
  std::size_t parameter = query + 1;
  while (parameter <= uri.size()) {
    std::size_t end = uri.find('&', parameter);
    if (end == std::string_view::npos)
      end = uri.size();
    const std::string_view pair = uri.substr(parameter, end - parameter);
    const std::size_t equals = pair.find('=');
    // The key is compared decoded, so "%70assword=x" is found as well; the offsets still refer to
    // the undecoded text.
    if (equals != std::string_view::npos && PercentDecoded(pair.substr(0, equals)) == "password" &&
        equals + 1 < pair.size())
      places.push_back({parameter + equals + 1, end});
    parameter = end + 1;
  }
  return places;
}

void ReplaceAll(std::string& text, const std::string& secret) {
  // An empty string is found at every position, so the loop below would insert stars without end.
  if (secret.empty())
    return;
  // The search resumes behind the inserted stars, so a secret such as "*" is not found again in
  // its own replacement.
  for (std::size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + kHidden.size()))
    text.replace(at, secret.size(), kHidden);
}

}  // namespace

bool IsPostgresUri(std::string_view text) {
  for (const std::string_view designator : kDesignators) {
    if (text.starts_with(designator))
      return true;
  }
  return false;
}

std::string HidePassword(std::string_view uri) {
  std::string shown;
  std::size_t copied = 0;
  for (const PasswordPlace& place : PasswordPlaces(uri)) {
    shown.append(uri.substr(copied, place.Begin - copied)).append(kHidden);
    copied = place.End;
  }
  shown.append(uri.substr(copied));
  return shown;
}

std::string HidePasswordIn(std::string message, std::string_view uri) {
  std::vector<std::string> secrets;
  for (const PasswordPlace& place : PasswordPlaces(uri)) {
    const std::string_view written = uri.substr(place.Begin, place.End - place.Begin);
    // A message may quote either form: "p%40ss" as in the URI, or "p@ss" as decoded.
    secrets.emplace_back(written);
    secrets.push_back(PercentDecoded(written));
  }
  if (const char* fromEnvironment = std::getenv("PGPASSWORD"))
    secrets.emplace_back(fromEnvironment);
  // The longest first, so that a password inside another is not left half shown.
  std::ranges::sort(secrets, std::greater<>{}, &std::string::size);
  for (const std::string& secret : secrets)
    ReplaceAll(message, secret);
  return message;
}

}  // namespace velkor
